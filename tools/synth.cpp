/*
 * Renders notes, percussion and weather textures into float buffers, and mixes and finishes them.
 * A generator typically sizes a zeroed buffer, then computes it sample by sample from oscillators
 * or filtered noise multiplied by an envelope. Mix adds such buffers to a dry and a send bus,
 * render passes the send bus through reverb, and master sets level, peaks and fades. Generators
 * that take an Rng advance the caller's state, so the order of calls and of draws inside them
 * determines the output.
 */
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

namespace {

constexpr float rate_f = static_cast<float>(sample_rate);
constexpr double two_pi = 2.0 * pi;

// Band-limited step correction for the sawtooth.
float poly_blep(double t, double dt) {
    // Here t is the phase in 0..1 and dt the phase step per sample; only the sample on either side
    // of the wrap is corrected. At t = 0 the result is -1, and subtracting it lifts the saw from
    // -1 to 0; just before the wrap it is close to +1 and pulls the saw down to 0 as well.
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

// Smooth 0..1 ramp.
float smooth_ramp(float x) {
    // The clamp lets callers pass time divided by ramp length for the whole note: past the ramp
    // the result stays at 1.
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// Attack, hold at one, then a release that starts at `length`.
float gate_env(float t, float length, float attack, float release) {
    // A zero attack starts at full level instead of dividing by zero.
    float a = attack > 0 ? smooth_ramp(t / attack) : 1.0f;
    // The factor 5 leaves about 0.7 % of the level once `release` seconds have passed, and the
    // floor of 1 ms keeps the division valid for a zero release.
    if (t > length) a *= std::exp(-(t - length) * 5.0f / std::max(release, 1e-3f));
    return a;
}

Buffer make(double seconds) { return Buffer(samples_for(seconds), 0.0f); }

}  // namespace

std::uint64_t Rng::next() {
    // The state advances by a fixed odd step and only the copy z is scrambled. Unsigned overflow
    // wraps, which the algorithm relies on.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53. The largest
// result is therefore just under 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

// Note 69 gives 440 Hz and twelve steps double it, so note 81 gives 880 Hz.
float midi_hz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
float db_to_gain(float db) { return std::pow(10.0f, db / 20.0f); }
// Negative times count as zero and the rest round to the nearest sample: 0.35 s gives 16800.
std::size_t samples_for(double seconds) {
    return static_cast<std::size_t>(std::llround(std::max(seconds, 0.0) * sample_rate));
}

void Svf::set(float cutoff_hz, float q) {
    // The upper limit, 21600 Hz, keeps the tangent below away from its pole at half the sample
    // rate. Only coefficients change here, so a filter can be retuned in mid-note without losing
    // its state.
    float fc = std::clamp(cutoff_hz, 10.0f, rate_f * 0.45f);
    float g = std::tan(static_cast<float>(pi) * fc / rate_f);
    k_ = 1.0f / std::max(q, 0.05f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

// ic1_ and ic2_ carry the two integrators from sample to sample, v1 is the band-pass and v2 the
// low-pass output, and the high-pass is what remains of the input. Until set has been called the
// coefficients are zero and the low-pass output stays silent.
float Svf::process(float x) {
    float v3 = x - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    bp_ = v1;
    hp_ = x - k_ * v1 - v2;
    return v2;
}

Buffer pad(float note, double length, const PadTone& tone, Rng& rng) {
    // The extra 1.2 releases let the envelope fall to e^-6, about 0.25 %, before the buffer ends.
    Buffer out = make(length + tone.release * 1.2);
    const double f = midi_hz(note);
    std::vector<double> phase(tone.voices), inc(tone.voices);
    for (int v = 0; v < tone.voices; ++v) {
        // Spreads the voices evenly over -1..1: three voices at 9 cents detune land at -9, 0 and
        // +9 cents. A single voice stays on pitch and avoids dividing by zero.
        float spread = tone.voices > 1 ? (2.0f * v / (tone.voices - 1) - 1.0f) : 0.0f;
        inc[v] = f * std::pow(2.0, spread * tone.detune_cents / 1200.0) / sample_rate;
        phase[v] = rng.uniform();
    }
    const double lfo_phase = rng.uniform() * two_pi;
    Svf filter;
    // Detuned voices with random phases add roughly in power, so the square root keeps loudness
    // similar for different voice counts.
    const float norm = 0.5f / std::sqrt(static_cast<float>(tone.voices));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        // Retuning needs a tangent, so it runs once per 16 samples, still 3000 times a second.
        // Sample 0 is included, which gives the filter its coefficients before first use.
        if (i % 16 == 0) {
            float swing = 1.0f + tone.cutoff_swing *
                                     static_cast<float>(std::sin(two_pi * tone.swing_hz * t + lfo_phase));
            filter.set(tone.cutoff_hz * swing, tone.resonance);
        }
        float s = 0.0f;
        for (int v = 0; v < tone.voices; ++v) {
            s += static_cast<float>(2.0 * phase[v] - 1.0) - poly_blep(phase[v], inc[v]);
            phase[v] += inc[v];
            if (phase[v] >= 1.0) phase[v] -= 1.0;
        }
        out[i] = filter.process(s * norm) * gate_env(t, static_cast<float>(length), tone.attack, tone.release);
    }
    return out;
}

Buffer electric_piano(float note, double length, float velocity) {
    Buffer out = make(std::min(length, 6.0) + 0.5);
    const double f = midi_hz(note);
    const float len = static_cast<float>(length);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        const double ph = two_pi * f * t;
        // Depth of the phase modulation: at full velocity it falls from 2.05 towards 0.25, so a
        // note starts bright and mellows, and harder notes start brighter.
        float index = velocity * 1.8f * std::exp(-t / 0.4f) + 0.25f;
        float body = static_cast<float>(std::sin(ph + index * std::sin(ph)));
        float tine = 0.12f * velocity * std::exp(-t / 0.025f) * static_cast<float>(std::sin(ph * 7.0));
        // A fast and a slow decay are summed with weights that add to 1, giving a quick initial
        // drop followed by a longer ring.
        float amp = (0.65f * std::exp(-t / 1.1f) + 0.35f * std::exp(-t / 4.0f)) * gate_env(t, len, 0.003f, 0.25f);
        out[i] = (body + tine) * amp * velocity * 0.5f;
    }
    return out;
}

Buffer piano(float note, double length, float velocity) {
    const double f = midi_hz(note);
    // Higher notes ring for less time: note 48 gets 4.5 s, note 72 gets 3.06 s, and from note 103
    // upwards the floor of 1.2 s holds.
    const float base_decay = std::clamp(4.5f - (note - 48.0f) * 0.06f, 1.2f, 6.0f);
    Buffer out = make(std::min(length, static_cast<double>(base_decay) * 1.5) + 0.4);
    const float len = static_cast<float>(length);
    const float inharmonicity = 0.00035f;
    // Exponent of the falloff over the partials: 1.2 at full velocity against 1.9 at zero, so
    // harder notes keep more of their upper partials.
    const float tilt = 1.9f - 0.7f * velocity;
    struct Partial { double inc; float amp; float decay; };
    std::vector<Partial> partials;
    float total = 0.0f;
    for (int k = 1; k <= 14; ++k) {
        // Stiffness stretches the upper partials: the tenth sits at about 10.17 times the
        // fundamental instead of 10.
        double fk = f * k * std::sqrt(1.0 + inharmonicity * k * k);
        // Partials rise with k, so the first one too near half the sample rate ends the list;
        // rendering it and those above would risk aliasing.
        if (fk > sample_rate * 0.45) break;
        float amp = 1.0f / std::pow(static_cast<float>(k), tilt);
        // A hammer striking an eighth of the way along the string damps every eighth partial.
        amp *= 0.35f + 0.65f * std::abs(static_cast<float>(std::sin(pi * k / 8.0)));
        partials.push_back({fk / sample_rate, amp, base_decay / (1.0f + 0.45f * (k - 1))});
        total += amp;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float s = 0.0f;
        for (const auto& p : partials) {
            // Two slightly detuned strings per key give the slow beating of a real piano.
            double ph = two_pi * p.inc * static_cast<double>(i);
            s += p.amp * std::exp(-t / p.decay) *
                 static_cast<float>(std::sin(ph) + 0.6 * std::sin(ph * 1.0006));
        }
        // 1.6 is the sum of the two string weights, 1 and 0.6. Dividing by it and by the total
        // amplitude bounds the sum to -1..1 however many partials were kept.
        out[i] = s / (1.6f * total) * gate_env(t, len, 0.002f, 0.18f) * velocity;
    }
    return out;
}

Buffer pluck(float note, float velocity, float decay, float brightness) {
    Buffer out = make(decay * 4.0 + 0.05);
    const double f = midi_hz(note);
    // Plucking point as a fraction of the string. Brightness 0.5 gives 0.245, close to a quarter,
    // so the sine below almost cancels the fourth partial; brightness 1 moves the point to 0.12
    // and strengthens the upper ones.
    const float position = 0.12f + 0.25f * (1.0f - brightness);
    struct Partial { double inc; float amp; float decay; };
    std::vector<Partial> partials;
    float total = 0.0f;
    for (int k = 1; k <= 12; ++k) {
        if (f * k > sample_rate * 0.45) break;
        float amp = std::abs(static_cast<float>(std::sin(pi * k * position))) / static_cast<float>(k);
        // Upper partials die sooner, and a dull tone loses them faster: the per-partial factor is
        // 0.9 at brightness 0 and 0.3 at brightness 1.
        partials.push_back({f * k / sample_rate, amp, decay / (1.0f + (0.9f - 0.6f * brightness) * (k - 1))});
        total += amp;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float s = 0.0f;
        for (const auto& p : partials)
            s += p.amp * std::exp(-t / p.decay) * static_cast<float>(std::sin(two_pi * p.inc * static_cast<double>(i)));
        out[i] = s / total * smooth_ramp(t / 0.002f) * velocity;
    }
    // The exponential decays don't reach zero by themselves, so the tail is faded to avoid a click
    // at the cut.
    fade_ends(out, 0.0, 0.05);
    return out;
}

Buffer bass(float note, double length, float velocity, float drive, float cutoff_hz) {
    Buffer out = make(length + 0.15);
    const double f = midi_hz(note);
    const float len = static_cast<float>(length);
    Svf filter;
    filter.set(cutoff_hz, 0.7f);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float s = static_cast<float>(std::sin(two_pi * phase));
        // Dividing by tanh(drive) keeps the shaped peak at 1, so drive changes the harmonics and
        // not the level. The drive has to be non-zero, or this becomes 0/0.
        float shaped = std::tanh(drive * s) / std::tanh(drive);
        phase += f / sample_rate;
        // Wrapping keeps the phase small, so precision doesn't fade over a long note.
        if (phase >= 1.0) phase -= 1.0;
        float amp = (0.7f + 0.3f * std::exp(-t / 0.2f)) * gate_env(t, len, 0.006f, 0.08f);
        out[i] = filter.process(0.6f * s + 0.4f * shaped) * amp * velocity;
    }
    return out;
}

Buffer bell(float note, float velocity, float decay) {
    // After five decay times the longest partial is down to about 0.7 %, and the final fade takes
    // away the rest.
    Buffer out = make(decay * 5.0);
    const double f = midi_hz(note);
    constexpr std::array<std::array<float, 3>, 6> partials{{
        // ratio, amplitude, decay factor
        {1.0f, 1.0f, 1.0f}, {2.0f, 0.45f, 0.6f}, {2.76f, 0.35f, 0.45f},
        {4.07f, 0.2f, 0.3f}, {5.43f, 0.12f, 0.2f}, {6.8f, 0.08f, 0.15f}}};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float s = 0.0f;
        for (const auto& [ratio, amp, d] : partials) {
            // Leaves out partials that high notes would push towards or past half the sample rate.
            if (f * ratio > sample_rate * 0.45) continue;
            s += amp * std::exp(-t / (decay * d)) * static_cast<float>(std::sin(two_pi * f * ratio * t));
        }
        out[i] = s * 0.45f * smooth_ramp(t / 0.0015f) * velocity;
    }
    fade_ends(out, 0.0, 0.2);
    return out;
}

Buffer singing_bowl(float note, float velocity, float decay, Rng& rng) {
    Buffer out = make(decay * 4.0);
    const double f = midi_hz(note);
    // Rim modes of a bowl: strongly inharmonic, each a pair of slightly split frequencies.
    constexpr std::array<std::array<float, 3>, 5> modes{{
        {1.0f, 1.0f, 1.0f}, {2.74f, 0.5f, 0.7f}, {5.04f, 0.25f, 0.45f}, {8.0f, 0.1f, 0.3f}, {11.5f, 0.05f, 0.2f}}};
    std::array<double, 5> split{};
    // Each mode gets a partner 0.6 to 2.2 Hz higher, which is heard as that many slow beats per
    // second.
    for (auto& s : split) s = rng.range(0.6, 2.2);
    Svf strike;
    strike.set(2500.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        float s = 0.0f;
        for (std::size_t m = 0; m < modes.size(); ++m) {
            const auto& [ratio, amp, d] = modes[m];
            double fm = f * ratio;
            if (fm > sample_rate * 0.45) continue;
            float env = amp * std::exp(-static_cast<float>(t) / (decay * d));
            s += env * static_cast<float>(std::sin(two_pi * fm * t) + std::sin(two_pi * (fm + split[m]) * t)) * 0.5f;
        }
        // The strike is a noise burst with a 10 ms decay. A random number is drawn for each
        // sample, even long after the burst has faded, so the buffer length affects what later
        // users of rng get.
        float noise = strike.process(rng.bipolar()) * std::exp(-static_cast<float>(t) / 0.01f) * 0.3f;
        out[i] = (s * 0.4f + noise) * smooth_ramp(static_cast<float>(t) / 0.004f) * velocity;
    }
    fade_ends(out, 0.0, 0.5);
    return out;
}

Buffer kick(float velocity, float punch, float decay) {
    Buffer out = make(decay * 3.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float f = 46.0f + 90.0f * punch * std::exp(-t / 0.035f);
        // The pitch falls from 136 Hz to 46 Hz at punch 1. Adding up the phase follows that sweep
        // correctly, where multiplying the current frequency by t would bend the pitch.
        phase += f / sample_rate;
        float body = static_cast<float>(std::sin(two_pi * phase)) * std::exp(-t / decay);
        float click = 0.25f * punch * std::exp(-t / 0.003f) * static_cast<float>(std::sin(two_pi * 1800.0 * t));
        // tanh rounds off the peaks where body and click add up, so the result stays within the
        // velocity.
        out[i] = std::tanh(1.4f * (body + click)) * smooth_ramp(t / 0.001f) * velocity;
    }
    fade_ends(out, 0.0, 0.03);
    return out;
}

Buffer snare(float velocity, Rng& rng, float decay) {
    Buffer out = make(decay * 3.5);
    Svf band;
    band.set(1900.0f, 0.9f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        // The low-pass result is dropped; the call is needed to update the two outputs read next.
        band.process(rng.bipolar());
        float noise = (band.band_pass() * 1.3f + band.high_pass() * 0.25f) * std::exp(-t / decay);
        float tone = 0.5f * static_cast<float>(std::sin(two_pi * 185.0 * t)) * std::exp(-t / 0.05f);
        out[i] = (noise + tone) * smooth_ramp(t / 0.0008f) * velocity * 0.7f;
    }
    fade_ends(out, 0.0, 0.02);
    return out;
}

Buffer clap(float velocity, Rng& rng) {
    Buffer out = make(0.35);
    Svf band;
    band.set(1300.0f, 1.6f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        // Three quick bursts and a tail, like several hands.
        float env = 0.0f;
        for (float onset : {0.0f, 0.011f, 0.023f})
            if (t >= onset) env = std::max(env, std::exp(-(t - onset) / 0.007f));
        // The tail starts with the third burst but at 0.55 of its level, so it takes over about
        // 4.5 ms later. Taking the maximum avoids a jump at that point.
        if (t >= 0.023f) env = std::max(env, 0.55f * std::exp(-(t - 0.023f) / 0.09f));
        band.process(rng.bipolar());
        out[i] = band.band_pass() * env * velocity * 1.6f;
    }
    fade_ends(out, 0.0005, 0.02);
    return out;
}

Buffer hat(float velocity, Rng& rng, float decay) {
    Buffer out = make(decay * 5.0 + 0.01);
    Svf high;
    high.set(7500.0f, 0.8f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        high.process(rng.bipolar());
        out[i] = high.high_pass() * std::exp(-t / decay) * smooth_ramp(t / 0.0005f) * velocity * 0.5f;
    }
    fade_ends(out, 0.0, 0.01);
    return out;
}

Buffer shaker(float velocity, Rng& rng) {
    Buffer out = make(0.12);
    Svf band;
    band.set(6000.0f, 1.2f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        band.process(rng.bipolar());
        // The inner maximum holds the decay at 1 during the 18 ms rise, so the two halves meet at
        // full level.
        float env = smooth_ramp(t / 0.018f) * std::exp(-std::max(t - 0.018f, 0.0f) / 0.03f);
        out[i] = band.band_pass() * env * velocity * 0.7f;
    }
    fade_ends(out, 0.0, 0.01);
    return out;
}

Buffer rim(float velocity, float pitch_hz) {
    Buffer out = make(0.12);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / rate_f;
        float s = static_cast<float>(std::sin(two_pi * pitch_hz * t)) * std::exp(-t / 0.018f) +
                  0.4f * static_cast<float>(std::sin(two_pi * pitch_hz * 2.3 * t)) * std::exp(-t / 0.008f);
        out[i] = s * smooth_ramp(t / 0.0005f) * velocity * 0.5f;
    }
    fade_ends(out, 0.0, 0.01);
    return out;
}

Buffer rain(double seconds, Rng& rng) {
    Buffer out = make(seconds);
    // A steady hiss whose strength drifts slowly.
    Svf body, air;
    body.set(2600.0f, 0.6f);
    air.set(500.0f, 0.6f);
    double drift_phase = rng.uniform() * two_pi;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / sample_rate;
        float n = body.process(rng.bipolar());
        // Reading the high-pass side of a second filter removes the low end from the already
        // darkened noise, leaving a band from roughly 500 to 2600 Hz.
        air.process(n);
        // The product of the sines lies in -1..1, so the level moves between 0.5 and 1.
        float level = 0.75f + 0.25f * static_cast<float>(std::sin(two_pi * 0.045 * t + drift_phase) *
                                                         std::sin(two_pi * 0.013 * t));
        out[i] = air.high_pass() * 0.35f * level;
    }
    // Single drops: short, bright, randomly pitched pings on leaves and glass.
    const double drops_per_second = 26.0;
    // Exponentially distributed gaps make the drops arrive independently, about 38 ms apart on
    // average. Since uniform() stays below 1, the logarithm's argument is above zero.
    for (double t = rng.range(0.0, 0.05); t < seconds; t += -std::log(1.0 - rng.uniform()) / drops_per_second) {
        const std::size_t start = samples_for(t);
        const float pitch = static_cast<float>(rng.range(1800.0, 5200.0));
        // The power favours quiet drops: a draw of 0.5 gives 0.062, while the loudest approach
        // 0.35.
        const float amp = static_cast<float>(std::pow(rng.uniform(), 2.5)) * 0.35f;
        const float decay = static_cast<float>(rng.range(0.003, 0.012));
        const std::size_t n = samples_for(decay * 5.0);
        for (std::size_t k = 0; k < n && start + k < out.size(); ++k) {
            const float u = static_cast<float>(k) / rate_f;
            float f = pitch * (1.0f + 0.4f * u / decay);
            out[start + k] += amp * std::exp(-u / decay) * static_cast<float>(std::sin(two_pi * f * u)) *
                              smooth_ramp(u / 0.0004f);
        }
    }
    return out;
}

Buffer ocean(double seconds, double wave_period, Rng& rng) {
    Buffer out = make(seconds);
    // Wave envelopes: a slow swell, the break, then the long wash back.
    Buffer env(out.size(), 0.0f);
    // Starting half a period early puts the opening inside a wave instead of in silence.
    // wave_period has to be positive, because the loop advances by it.
    for (double start = -wave_period * 0.5; start < seconds; start += wave_period * rng.range(0.8, 1.2)) {
        const double swell = wave_period * rng.range(0.45, 0.6);
        const float height = static_cast<float>(rng.range(0.6, 1.0));
        for (std::size_t i = samples_for(std::max(start, 0.0)); i < out.size(); ++i) {
            const double t = static_cast<double>(i) / sample_rate - start;
            // By three periods a wave has sunk to about a thousandth of its height, so the rest is
            // skipped.
            if (t > wave_period * 3.0) break;
            float e = t < swell ? static_cast<float>(std::pow(t / swell, 2.2))
                                : static_cast<float>(std::exp(-(t - swell) / (wave_period * 0.35)));
            // The maximum, unlike a sum, keeps the envelope at or below 1 where waves overlap,
            // which bounds the filter cutoff below.
            env[i] = std::max(env[i], e * height);
        }
    }
    Svf filter;
    float brown = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Leaky integration of noise gives a low rumble; the factor 0.995 pulls it back towards
        // zero so that it can't drift away.
        brown = 0.995f * brown + 0.06f * rng.bipolar();
        float white = rng.bipolar();
        // Squaring keeps the sound dark until a wave is high: 250 Hz at rest, 1050 Hz at half
        // height and 3450 Hz at the top.
        if (i % 16 == 0) filter.set(250.0f + 3200.0f * env[i] * env[i], 0.6f);
        float wash = filter.process(0.6f * white + brown);
        out[i] = wash * (0.12f + 0.88f * env[i]) * 0.5f;
    }
    return out;
}

// send_ takes its size from dry_, which works because dry_ is declared first.
Mix::Mix(double seconds) : seconds_{seconds}, dry_(samples_for(seconds), 0.0f), send_(dry_.size(), 0.0f) {}

void Mix::place(const Buffer& note, double start_seconds, float gain, float send) {
    // A note that starts before zero is dropped whole, while one running past the end is merely
    // cut off there.
    if (start_seconds < 0.0) return;
    const std::size_t start = samples_for(start_seconds);
    for (std::size_t i = 0; i < note.size() && start + i < dry_.size(); ++i) {
        dry_[start + i] += note[i] * gain;
        // The send is taken after the gain, so turning a note down lowers its reverb in
        // proportion.
        send_[start + i] += note[i] * gain * send;
    }
}

void Mix::place_dry(const Buffer& note, double start_seconds, float gain) { place(note, start_seconds, gain, 0.0f); }

Buffer Mix::render(float room, float damping) const {
    // The reverb returns as many samples as it gets, so tails stop at the end of the mix. The
    // buses are left unchanged and can be rendered again with other settings.
    Buffer out = reverb(send_, room, damping);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += dry_[i];
    return out;
}

Buffer reverb(const Buffer& in, float room, float damping) {
    constexpr std::array<int, 8> comb_tuning{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    constexpr std::array<int, 4> allpass_tuning{556, 441, 341, 225};
    // The delays are sample counts for 44.1 kHz and are stretched to keep their duration: 1116
    // becomes 1214 after truncation.
    const double scale = static_cast<double>(sample_rate) / 44100.0;
    struct Comb { std::vector<float> line; std::size_t pos = 0; float store = 0.0f; };
    struct Allpass { std::vector<float> line; std::size_t pos = 0; };
    std::vector<Comb> combs;
    for (int t : comb_tuning) combs.push_back({std::vector<float>(static_cast<std::size_t>(t * scale), 0.0f)});
    std::vector<Allpass> allpasses;
    for (int t : allpass_tuning) allpasses.push_back({std::vector<float>(static_cast<std::size_t>(t * scale), 0.0f)});
    // Room 0..1 maps to 0.7..0.98. The loop gain has to stay below 1 for the tail to die away.
    const float feedback = room * 0.28f + 0.7f;
    const float damp1 = damping * 0.4f, damp2 = 1.0f - damp1;
    Buffer out(in.size(), 0.0f);
    for (std::size_t i = 0; i < in.size(); ++i) {
        const float x = in[i] * 0.015f;
        float y = 0.0f;
        for (auto& c : combs) {
            float o = c.line[c.pos];
            // A one-pole low-pass inside the loop takes some treble off at each pass, so high
            // frequencies fade sooner; more damping strengthens this.
            c.store = o * damp2 + c.store * damp1;
            c.line[c.pos] = x + c.store * feedback;
            if (++c.pos == c.line.size()) c.pos = 0;
            y += o;
        }
        // The summed combs go through the allpasses one after another, each feeding its output to
        // the next, which thickens the echoes into a smoother tail.
        for (auto& a : allpasses) {
            float o = a.line[a.pos];
            a.line[a.pos] = y + o * 0.5f;
            if (++a.pos == a.line.size()) a.pos = 0;
            y = o - y;
        }
        out[i] = y * 3.0f;
    }
    return out;
}

void high_pass(Buffer& buf, float cutoff_hz) {
    Svf f;
    // This Q gives the flattest passband, without a bump at the cutoff.
    f.set(cutoff_hz, 0.7071f);
    for (auto& s : buf) {
        f.process(s);
        s = f.high_pass();
    }
}

void low_pass(Buffer& buf, float cutoff_hz) {
    Svf f;
    f.set(cutoff_hz, 0.7071f);
    for (auto& s : buf) s = f.process(s);
}

float peak(const Buffer& buf) {
    float p = 0.0f;
    for (float s : buf) p = std::max(p, std::abs(s));
    return p;
}

float rms(const Buffer& buf) {
    if (buf.empty()) return 0.0f;
    // Summing in double keeps small squares from being lost against the large total of a long
    // track.
    double sum = 0.0;
    for (float s : buf) sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(buf.size())));
}

void master(Buffer& buf, float target_rms_db, float ceiling_db, double fade_seconds) {
    if (buf.empty()) return;
    // Runs before the measurement, so that offset and rumble don't count towards the loudness.
    high_pass(buf, 25.0f);
    // Loudness is measured without the fades so every track ends up at the same level in its body.
    const float level = rms(buf);
    // Silence can't be scaled to a target and would divide by zero.
    if (level <= 0.0f) return;
    const float gain = db_to_gain(target_rms_db) / level;
    for (auto& s : buf) s *= gain;

    const float ceiling = db_to_gain(ceiling_db);
    std::vector<float> g(buf.size());
    // Gain each sample needs on its own: at a ceiling of 0.9, a sample of 1.8 gets 0.5 and one of
    // 0.3 keeps 1. The tiny floor covers zero samples.
    for (std::size_t i = 0; i < buf.size(); ++i) g[i] = std::min(1.0f, ceiling / std::max(std::abs(buf[i]), 1e-9f));
    // Release forwards, attack backwards: each pass only lowers the gain, so every sample
    // stays below the ceiling while the gain moves smoothly around a peak.
    const float release = 1.0f - std::exp(-1.0f / (0.15f * rate_f));
    const float attack = 1.0f - std::exp(-1.0f / (0.004f * rate_f));
    // After a peak the gain may climb back towards 1 only with a 150 ms time constant.
    for (std::size_t i = 1; i < g.size(); ++i) g[i] = std::min(g[i], g[i - 1] + (1.0f - g[i - 1]) * release);
    // Running backwards lowers the gain ahead of a peak, with a 4 ms time constant. The decrement
    // inside the condition starts at the second-last sample and stops cleanly at 0 with an
    // unsigned index.
    for (std::size_t i = g.size() - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + (1.0f - g[i + 1]) * attack);
    for (std::size_t i = 0; i < buf.size(); ++i) buf[i] *= g[i];

    fade_ends(buf, fade_seconds, fade_seconds);
}

void fade_ends(Buffer& buf, double fade_in_seconds, double fade_out_seconds) {
    const std::size_t n = buf.size();
    // Fades longer than the buffer are cut to its length. Where the two overlap, both factors
    // apply. A zero duration skips its loop and so avoids 0/0.
    const std::size_t in = std::min(samples_for(fade_in_seconds), n);
    const std::size_t out = std::min(samples_for(fade_out_seconds), n);
    for (std::size_t i = 0; i < in; ++i)
        buf[i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / static_cast<double>(in)));
    // Counts inwards from the end, so the very last sample is multiplied by 0.
    for (std::size_t i = 0; i < out; ++i)
        buf[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * static_cast<double>(i) / static_cast<double>(out)));
}

}  // namespace synth
