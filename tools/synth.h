#pragma once

#include <cstdint>
#include <vector>

// A small offline synthesiser: instruments render one note into a buffer of mono float
// samples at 48 kHz, a mix places them in time, effects and mastering finish a track.
namespace synth {

constexpr int sample_rate = 48000;
constexpr double pi = 3.14159265358979323846;

using Buffer = std::vector<float>;

// A deterministic random source (splitmix64), so every run renders the same samples.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_{seed} {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Uniform in [-1, 1).
    float bipolar() { return static_cast<float>(range(-1.0, 1.0)); }
    // Uniform integer in [0, n).
    int below(int n) { return static_cast<int>(uniform() * n); }
    bool chance(double p) { return uniform() < p; }

private:
    std::uint64_t state_;
};

float midi_hz(float note);
float db_to_gain(float db);
std::size_t samples_for(double seconds);

// Zero-delay-feedback state variable filter.
class Svf {
public:
    void set(float cutoff_hz, float q);
    // Returns the low-pass output; band_pass() and high_pass() give the others of the last step.
    float process(float x);
    float band_pass() const { return bp_; }
    float high_pass() const { return hp_; }

private:
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1;
    float ic1_ = 0, ic2_ = 0, bp_ = 0, hp_ = 0;
};

// Instruments. Each returns the note from its onset to the end of its release.
struct PadTone {
    int voices = 3;
    float detune_cents = 9.0f;
    float cutoff_hz = 1400.0f;
    float cutoff_swing = 0.35f;   // slow filter movement, as a fraction of the cutoff
    float swing_hz = 0.08f;
    float attack = 1.2f;
    float release = 2.0f;
    float resonance = 0.8f;
};
Buffer pad(float note, double length, const PadTone& tone, Rng& rng);
Buffer electric_piano(float note, double length, float velocity);
Buffer piano(float note, double length, float velocity);
Buffer pluck(float note, float velocity, float decay = 1.2f, float brightness = 0.5f);
Buffer bass(float note, double length, float velocity, float drive = 1.5f, float cutoff_hz = 700.0f);
Buffer bell(float note, float velocity, float decay);
Buffer singing_bowl(float note, float velocity, float decay, Rng& rng);

// Percussion.
Buffer kick(float velocity, float punch = 1.0f, float decay = 0.35f);
Buffer snare(float velocity, Rng& rng, float decay = 0.16f);
Buffer clap(float velocity, Rng& rng);
Buffer hat(float velocity, Rng& rng, float decay = 0.05f);
Buffer shaker(float velocity, Rng& rng);
Buffer rim(float velocity, float pitch_hz = 1700.0f);

// Textures covering a whole track.
Buffer rain(double seconds, Rng& rng);
Buffer ocean(double seconds, double wave_period, Rng& rng);

// A dry and a reverb-send bus of fixed length; notes are placed into both.
class Mix {
public:
    explicit Mix(double seconds);
    void place(const Buffer& note, double start_seconds, float gain, float send);
    void place_dry(const Buffer& note, double start_seconds, float gain);
    // Dry plus the reverberated send bus.
    Buffer render(float room, float damping) const;
    double seconds() const { return seconds_; }

private:
    double seconds_;
    Buffer dry_, send_;
};

// Freeverb-style mono reverb, 100 % wet.
Buffer reverb(const Buffer& in, float room, float damping);

// Removes DC and rumble below about 25 Hz.
void high_pass(Buffer& buf, float cutoff_hz);
void low_pass(Buffer& buf, float cutoff_hz);

float peak(const Buffer& buf);
float rms(const Buffer& buf);

// Brings a track to the given RMS, holds peaks below the ceiling with a smooth look-ahead
// limiter, and fades both ends with raised-cosine ramps.
void master(Buffer& buf, float target_rms_db, float ceiling_db, double fade_seconds);

// Short raised-cosine fades at both ends.
void fade_ends(Buffer& buf, double fade_in_seconds, double fade_out_seconds);

}  // namespace synth
