// Renders the scene click sounds into OGG Vorbis files:
//   gen_sounds <output directory>
// Every sound is built from the same fixed seed, so a run reproduces the committed files.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ogg_vorbis.h"
#include "synth.h"

namespace {

using synth::Buffer;
using synth::pi;
using synth::Rng;

constexpr float rate_f = static_cast<float>(synth::sample_rate);

float time_of(std::size_t i) { return static_cast<float>(i) / rate_f; }

// A struck resonant mode: decaying sine.
float mode(float t, float hz, float decay) { return std::exp(-t / decay) * std::sin(2.0f * static_cast<float>(pi) * hz * t); }

// Work: a soft key click with a small wooden body.
Buffer soft_click(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    synth::Svf noise_band;
    noise_band.set(3200.0f, 1.2f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = time_of(i);
        // Called for its effect on the filter state; the band-passed value is read on the next
        // line.
        noise_band.process(rng.bipolar());
        float snap = noise_band.band_pass() * std::exp(-t / 0.004f) * 0.8f;
        // The higher modes die away sooner and the 320 Hz one lasts longest (30 ms), which leaves
        // the woody tail after the click.
        float body = 0.7f * mode(t, 1150.0f, 0.012f) + 0.35f * mode(t, 2630.0f, 0.006f) + 0.5f * mode(t, 320.0f, 0.03f);
        out[i] = snap + body;
    }
    return out;
}

// Reading: a page turning over, a rustle that swells and settles.
Buffer page_flip(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    synth::Svf band;
    float flutter = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = time_of(i);
        float u = t / static_cast<float>(seconds);
        // Sweeps the filter from 1400 Hz towards 4600 Hz as the page turns. Retuning on every 16th
        // sample is enough for so slow a sweep.
        if (i % 16 == 0) band.set(1400.0f + 3200.0f * u, 0.8f);
        band.process(rng.bipolar());
        // Paper flutters: a slightly random amplitude wobble.
        flutter = 0.98f * flutter + 0.02f * std::abs(rng.bipolar());
        // The inner power moves the peak of the swell forward, to about 37% of the duration, so
        // the rustle rises faster than it settles.
        float env = std::pow(std::sin(static_cast<float>(pi) * std::pow(u, 0.7f)), 1.5f);
        // The page landing: a burst that starts at 0.17 s and decays within a few hundredths of a
        // second. A sound shorter than that would have no slap.
        float slap = t > 0.17f ? std::exp(-(t - 0.17f) / 0.012f) * 0.9f : 0.0f;
        out[i] = band.band_pass() * (env * (0.5f + 2.5f * flutter) + slap);
    }
    return out;
}

// Surfing: a seagull, three falling cries.
Buffer seagull(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    struct Cry { float start, length, from, peak, to, level; };
    // Times are in seconds. The cries do not overlap, and the last ends at 1.07 s, inside the 1.1
    // s that main asks for.
    const std::vector<Cry> cries{{0.0f, 0.40f, 1350.0f, 1950.0f, 1050.0f, 1.0f},
                                 {0.46f, 0.28f, 1400.0f, 1850.0f, 1150.0f, 0.8f},
                                 {0.79f, 0.28f, 1300.0f, 1750.0f, 1000.0f, 0.6f}};
    synth::Svf formant;
    formant.set(2400.0f, 1.5f);
    for (const Cry& cry : cries) {
        double phase = 0.0;
        const std::size_t start = synth::samples_for(cry.start);
        const std::size_t n = synth::samples_for(cry.length);
        // The second condition cuts a cry off at the end of the buffer if the requested duration
        // is too short for it.
        for (std::size_t k = 0; k < n && start + k < out.size(); ++k) {
            float u = static_cast<float>(k) / static_cast<float>(n);
            // Quick rise to the peak pitch, then the long drooping fall.
            float f = u < 0.18f ? cry.from + (cry.peak - cry.from) * (u / 0.18f)
                                : cry.peak + (cry.to - cry.peak) * std::pow((u - 0.18f) / 0.82f, 0.8f);
            // A fast 38 Hz vibrato of 1.5% and a little random jitter roughen the pitch.
            f *= 1.0f + 0.015f * std::sin(2.0f * static_cast<float>(pi) * 38.0f * time_of(k)) + 0.004f * rng.bipolar();
            // Adding up the phase sample by sample keeps the wave continuous while f changes;
            // computing it as f times the time would make it jump.
            phase += f / synth::sample_rate;
            float ph = 2.0f * static_cast<float>(pi) * static_cast<float>(phase);
            // A reedy, nasal tone: a few odd-leaning harmonics through a formant.
            float tone = std::sin(ph) + 0.55f * std::sin(2.0f * ph) + 0.45f * std::sin(3.0f * ph) + 0.2f * std::sin(5.0f * ph);
            float rough = 1.0f + 0.25f * std::sin(2.0f * static_cast<float>(pi) * 95.0f * time_of(k));
            float env = std::sin(static_cast<float>(pi) * std::pow(u, 0.6f)) * cry.level;
            float voiced = formant.process(tone * rough) * 1.6f + 0.25f * tone;
            out[start + k] += voiced * env;
        }
    }
    // The reverb is taken from the finished dry signal and then mixed in quietly. The loop reads
    // wet over the whole length of out, so it must be at least as long.
    Buffer wet = synth::reverb(out, 0.5f, 0.6f);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.15f * wet[i];
    return out;
}

// Study: a muted chime.
Buffer muted_chime(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    Buffer chime = synth::bell(84.0f, 1.0f, 0.09f);
    // Stops at the shorter of the two buffers: a longer chime is cut, a shorter one leaves
    // silence.
    for (std::size_t i = 0; i < out.size() && i < chime.size(); ++i) out[i] = chime[i];
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = time_of(i);
        // Adds a short overtone at about 1570 Hz and a 2 ms puff of noise as the strike.
        out[i] += 0.4f * mode(t, 1046.5f * 1.5f, 0.05f) + 0.15f * rng.bipolar() * std::exp(-t / 0.002f);
    }
    return out;
}

// Deep work: a low knock on a wooden desk.
Buffer wooden_knock(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    synth::Svf strike;
    strike.set(1800.0f, 0.7f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = time_of(i);
        float hit = strike.process(rng.bipolar()) * std::exp(-t / 0.0025f);
        // The deeper the mode, the longer it rings (70, 35 and 18 ms), on top of a noise burst
        // lasting a few milliseconds.
        out[i] = hit * 0.8f + mode(t, 196.0f, 0.07f) + 0.6f * mode(t, 523.0f, 0.035f) + 0.3f * mode(t, 1130.0f, 0.018f);
    }
    return out;
}

// Rest: a water drop falling into a still pool, and its small echo.
Buffer water_drop(double seconds, Rng&) {
    Buffer out(synth::samples_for(seconds));
    auto drop = [&](float start, float level, float from, float to) {
        double phase = 0.0;
        for (std::size_t i = synth::samples_for(start); i < out.size(); ++i) {
            float t = time_of(i) - start;
            // The pitch glides up from one frequency to the other. The first drop starts at 700
            // Hz, reaches about 1206 Hz after 25 ms and nears 1500 Hz.
            float f = to - (to - from) * std::exp(-t / 0.025f);
            phase += f / synth::sample_rate;
            out[i] += level * std::exp(-t / 0.06f) * std::sin(2.0f * static_cast<float>(pi) * static_cast<float>(phase));
        }
    };
    drop(0.0f, 1.0f, 700.0f, 1500.0f);
    drop(0.21f, 0.35f, 900.0f, 1900.0f);
    // Runs after both drops are in the buffer, so the echo gets its own reverb too.
    Buffer wet = synth::reverb(out, 0.7f, 0.4f);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += 0.4f * wet[i];
    return out;
}

// Exercise: a punchy thump with a bright snap on top.
Buffer punch(double seconds, Rng& rng) {
    Buffer out(synth::samples_for(seconds));
    Buffer thump = synth::kick(1.0f, 1.4f, 0.06f);
    Buffer snap = synth::clap(0.8f, rng);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The kick and the clap have lengths of their own, so each is checked before it is read.
        if (i < thump.size()) out[i] += thump[i];
        if (i < snap.size()) out[i] += 0.8f * snap[i];
        out[i] += 0.3f * mode(time_of(i), 880.0f, 0.04f);
    }
    return out;
}

struct Sound {
    std::string name;
    double seconds;
    std::function<Buffer(double, Rng&)> render;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds <output directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<Sound> sounds{{"work", 0.165, soft_click},      {"reading", 0.266, page_flip},
                                    {"surfing", 1.100, seagull},       {"study", 0.290, muted_chime},
                                    {"deep_work", 0.287, wooden_knock}, {"rest", 0.654, water_drop},
                                    {"exercise", 0.252, punch}};
    int failures = 0;
    for (const Sound& sound : sounds) {
        // Every sound gets a fresh generator, so reordering the list leaves its noise unchanged.
        // The seed depends on the length of the name: names of equal length share it, and a rename
        // to another length alters the noise.
        Rng rng{0x5C3E11 + sound.name.size()};
        Buffer samples = sound.render(sound.seconds, rng);
        // Filtering changes the peak, so it comes before the measurement; the fades come last and
        // act on the final level.
        synth::high_pass(samples, 40.0f);
        float p = synth::peak(samples);
        // A silent buffer has no peak to divide by and stays as it is. Others are scaled to peak
        // at -3 dB, about 0.71.
        if (p > 0.0f)
            for (auto& s : samples) s *= synth::db_to_gain(-3.0f) / p;
        // The cap of a fifth of the duration matters only for sounds under 0.15 s; those listed
        // are longer and get 0.03.
        synth::fade_ends(samples, 0.001, std::min(0.03, sound.seconds * 0.2));
        const auto path = dir / (sound.name + ".ogg");
        if (!synth::write_ogg_vorbis(path, samples, 0.3f, sound.name + " click")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
