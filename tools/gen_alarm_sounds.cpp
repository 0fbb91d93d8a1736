// Renders the built-in alarm sounds (besides the two the program synthesises, Bell and Glass) into
// OGG Vorbis files, and prints what each measures:
//   gen_alarm_sounds <output directory>
// Each is one cycle that the program repeats while an alarm rings: it starts and ends in silence,
// so that its repeats join without a click, and it is mastered to the loudness of the Bell cycle
// (-17 dBFS RMS) with its peaks at -3 dBFS, under the output limiter's ceiling of -1 dBFS.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ogg_vorbis.h"
#include "synth.h"

namespace {

using synth::Buffer;
using synth::Rng;

constexpr double kTwoPi = 2.0 * synth::pi;
constexpr float kRate = static_cast<float>(synth::sample_rate);
constexpr float kTargetRmsDb = -17.0f;
constexpr float kPeakDb = -3.0f;

float time_of(std::size_t i) { return static_cast<float>(i) / kRate; }

// A struck bar or tine: partials (ratio to the fundamental, amplitude, time constant in seconds)
// under a short attack, plus a touch of filtered noise for the strike.
struct Partial {
    float ratio;
    float amp;
    float tau;
};

Buffer struck(float hz, const std::vector<Partial>& partials, double seconds, float strike_noise, Rng& rng,
              float attack_secs, float detune_cents = 0.0f) {
    Buffer out(synth::samples_for(seconds));
    synth::Svf noise;
    noise.set(std::min(hz * 3.0f, 9000.0f), 1.0f);
    const float detune = std::pow(2.0f, detune_cents / 1200.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = time_of(i);
        float s = 0.0f;
        for (const Partial& p : partials) {
            const float f = hz * p.ratio;
            if (f > 0.45f * kRate) continue;
            const float env = std::exp(-t / p.tau);
            float tone = std::sin(static_cast<float>(kTwoPi) * f * t);
            // A second, slightly mistuned partner: the slow beating of a real bar or tine pair.
            if (detune_cents != 0.0f) tone = 0.5f * (tone + std::sin(static_cast<float>(kTwoPi) * f * detune * t));
            s += p.amp * env * tone;
        }
        // A raised-cosine attack: a soft mallet or a plucked tine, without a click.
        const float attack = t >= attack_secs ? 1.0f : 0.5f - 0.5f * std::cos(static_cast<float>(synth::pi) * t / attack_secs);
        noise.process(rng.bipolar());
        out[i] = s * attack + strike_noise * noise.band_pass() * std::exp(-t / 0.004f);
    }
    return out;
}

// Marimba: a bright rising call on rosewood bars, C major, answered once, then a rest.
Buffer marimba(Rng& rng) {
    const std::vector<Partial> bar{{1.0f, 1.0f, 0.42f}, {3.93f, 0.32f, 0.07f}, {9.8f, 0.09f, 0.025f}};
    synth::Mix mix(3.2);
    const struct { float note; double at; float velocity; } notes[] = {
        {72, 0.00, 0.85f}, {76, 0.16, 0.8f}, {79, 0.32, 0.85f}, {84, 0.48, 1.0f},
        {79, 0.80, 0.75f}, {84, 0.96, 0.9f}, {88, 1.12, 0.8f}, {84, 1.28, 0.95f},
    };
    for (const auto& n : notes) {
        mix.place(struck(synth::midi_hz(n.note), bar, 1.6, 0.1f, rng, 0.004f), n.at, n.velocity, 0.12f);
    }
    return mix.render(0.35f, 0.5f);
}

// Music box: a little tune on steel tines, high and clear, each note a pair of tines a few cents
// apart; it rings out before the cycle ends.
Buffer music_box(Rng& rng) {
    const std::vector<Partial> tine{{1.0f, 1.0f, 0.55f}, {6.27f, 0.18f, 0.09f}, {17.55f, 0.05f, 0.02f}};
    synth::Mix mix(4.6);
    const struct { float note; double at; } notes[] = {
        {81, 0.00}, {85, 0.27}, {88, 0.54}, {93, 0.81}, {92, 1.08}, {88, 1.35}, {85, 1.62}, {88, 1.89},
        {81, 2.16}, {69, 2.16},
    };
    for (const auto& n : notes) {
        mix.place(struck(synth::midi_hz(n.note), tine, 2.4, 0.04f, rng, 0.0025f, 4.0f), n.at, n.note < 75 ? 0.55f : 0.8f,
                  0.25f);
    }
    return mix.render(0.55f, 0.35f);
}

// Harp: a slow upward sweep of plucked strings through D major with a ninth, and its top notes
// plucked again.
Buffer harp(Rng&) {
    synth::Mix mix(4.8);
    const float notes[] = {50, 54, 57, 61, 62, 64, 66, 69, 73, 74, 78};
    double at = 0.0;
    for (float note : notes) {
        mix.place(synth::pluck(note, 0.8f, 0.55f, 0.55f), at, 0.85f, 0.3f);
        at += 0.11;
    }
    mix.place(synth::pluck(81, 0.8f, 0.6f, 0.5f), at + 0.25, 0.75f, 0.35f);
    mix.place(synth::pluck(78, 0.7f, 0.6f, 0.5f), at + 0.5, 0.6f, 0.35f);
    return mix.render(0.6f, 0.45f);
}

// Sunrise: a warm chord that swells out of silence and falls back into it, with two soft bells on
// its crest: the gentlest of them, and the only one without a strike at its start.
Buffer sunrise(Rng& rng) {
    constexpr double kSeconds = 6.0;
    Buffer out(synth::samples_for(kSeconds));
    synth::PadTone tone;
    tone.attack = 0.4f;
    tone.release = 0.4f;
    tone.cutoff_hz = 1100.0f;
    for (float note : {53.0f, 57.0f, 60.0f, 67.0f, 72.0f}) {
        const Buffer voice = synth::pad(note, kSeconds - 0.5, tone, rng);
        for (std::size_t i = 0; i < out.size() && i < voice.size(); ++i) out[i] += 0.3f * voice[i];
    }
    // The swell: a raised sine over the whole cycle, which is zero at both ends.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(out.size());
        out[i] *= static_cast<float>(std::pow(std::sin(synth::pi * u), 2.0));
    }
    synth::Mix mix(kSeconds);
    mix.place_dry(out, 0.0, 1.0f);
    mix.place(synth::bell(84, 0.6f, 0.5f), 2.0, 1.0f, 0.6f);
    mix.place(synth::bell(88, 0.5f, 0.45f), 2.6, 1.0f, 0.6f);
    mix.place(synth::bell(91, 0.45f, 0.45f), 3.2, 1.0f, 0.6f);
    return mix.render(0.7f, 0.4f);
}

// --- measuring ----------------------------------------------------------------------------------

float db(double v) { return static_cast<float>(20.0 * std::log10(std::max(v, 1e-12))); }

float rms_of(const Buffer& b, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(b[i]) * b[i];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(to - from, 1))));
}

// The power spectrum's centroid and its loudest frequency, from 8192-point Hann windows.
struct Spectrum {
    double centroid_hz = 0.0;
    double strongest_hz = 0.0;
    double above_12k = 0.0;  // share of the power above 12 kHz
};

Spectrum spectrum_of(const Buffer& b) {
    constexpr std::size_t kN = 8192;
    std::vector<double> power(kN / 2, 0.0);
    for (std::size_t start = 0; start + kN <= b.size(); start += kN / 2) {
        std::vector<std::complex<double>> x(kN);
        for (std::size_t i = 0; i < kN; ++i) {
            const double w = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / kN);
            x[i] = w * b[start + i];
        }
        // Iterative radix-2 FFT.
        for (std::size_t i = 1, j = 0; i < kN; ++i) {
            std::size_t bit = kN >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) std::swap(x[i], x[j]);
        }
        for (std::size_t len = 2; len <= kN; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -kTwoPi / static_cast<double>(len));
            for (std::size_t i = 0; i < kN; i += len) {
                std::complex<double> wk = 1.0;
                for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                    const auto u = x[i + k];
                    const auto v = x[i + k + len / 2] * wk;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (std::size_t k = 0; k < kN / 2; ++k) power[k] += std::norm(x[k]);
    }
    Spectrum s;
    double total = 0.0, weighted = 0.0, high = 0.0, best = 0.0;
    for (std::size_t k = 1; k < kN / 2; ++k) {
        const double hz = static_cast<double>(k) * kRate / kN;
        total += power[k];
        weighted += power[k] * hz;
        if (hz > 12000.0) high += power[k];
        if (power[k] > best) {
            best = power[k];
            s.strongest_hz = hz;
        }
    }
    s.centroid_hz = total > 0.0 ? weighted / total : 0.0;
    s.above_12k = total > 0.0 ? high / total : 0.0;
    return s;
}

// The largest step between neighbouring samples, against the signal's own RMS: a click shows as a
// step far beyond what the sound's content makes.
float largest_step_db(const Buffer& b) {
    float step = 0.0f;
    for (std::size_t i = 1; i < b.size(); ++i) step = std::max(step, std::abs(b[i] - b[i - 1]));
    // The joint of two repeats: the last sample against the first.
    step = std::max(step, std::abs(b.front() - b.back()));
    return db(step);
}

void report(const std::string& name, const Buffer& b) {
    const std::size_t edge = synth::samples_for(0.01);
    const Spectrum s = spectrum_of(b);
    std::printf("%-10s %5.2f s  rms %6.1f dBFS  peak %5.1f dBFS  first/last 10 ms %6.1f / %6.1f dBFS  "
                "largest step %5.1f dBFS  centroid %5.0f Hz  strongest %5.0f Hz  above 12 kHz %.4f\n",
                name.c_str(), static_cast<double>(b.size()) / kRate, db(rms_of(b, 0, b.size())), db(synth::peak(b)),
                db(rms_of(b, 0, edge)), db(rms_of(b, b.size() - edge, b.size())), largest_step_db(b), s.centroid_hz,
                s.strongest_hz, s.above_12k);
}

// To the target loudness, peaks held at the ceiling, the first and last 20 ms faded so that the
// repeats join in silence.
void finish(Buffer& b) {
    synth::high_pass(b, 60.0f);
    synth::fade_ends(b, 0.002, 0.02);
    const float rms = rms_of(b, 0, b.size());
    if (rms > 0.0f) {
        const float gain = synth::db_to_gain(kTargetRmsDb) / rms;
        for (float& s : b) s *= gain;
    }
    const float ceiling = synth::db_to_gain(kPeakDb);
    // Soft-knee saturation above two thirds of the ceiling keeps a peak from reaching it.
    const float knee = ceiling * 0.66f;
    for (float& s : b) {
        const float a = std::abs(s);
        if (a <= knee) continue;
        const float over = (a - knee) / (ceiling - knee);
        s = std::copysign(knee + (ceiling - knee) * std::tanh(over), s);
    }
}

struct Sound {
    std::string name;
    std::function<Buffer(Rng&)> render;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_alarm_sounds <output directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<Sound> sounds{{"marimba", marimba}, {"music_box", music_box}, {"harp", harp}, {"sunrise", sunrise}};
    int failures = 0;
    for (const Sound& sound : sounds) {
        Rng rng{0xA1A4 + sound.name.size()};
        Buffer samples = sound.render(rng);
        finish(samples);
        report(sound.name, samples);
        const auto path = dir / (sound.name + ".ogg");
        if (!synth::write_ogg_vorbis(path, samples, 0.4f, sound.name + " alarm")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
