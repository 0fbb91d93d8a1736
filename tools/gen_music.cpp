// Composes and renders the eight background tracks, one per activity, into OGG Vorbis files:
//   gen_music <output directory>
// Each track has its own fixed seed: a run reproduces the committed files exactly.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ogg_vorbis.h"
#include "synth.h"

namespace {

using synth::Buffer;
using synth::Mix;
using synth::PadTone;
using synth::Rng;

// Every track is brought to this loudness, with peaks held under the ceiling and soft ends,
// so that copies played back to back join without a click.
constexpr float target_rms_db = -19.0f;
// In decibels relative to full scale: -2 dB is an amplitude of about 0.79.
constexpr float ceiling_db = -2.0f;
constexpr double fade_seconds = 1.5;
constexpr float vorbis_quality = 0.1f;

// A chord: the bass root and the voicing for keys and pads.
struct Harmony {
    // Notes are MIDI numbers: 60 is middle C and 12 steps make an octave, so 38 is a low D.
    int bass;
    std::vector<int> voicing;
};

// A chord loop that repeats for as long as the track lasts. It needs at least one chord and a
// positive bars_per_chord, since both are divisors, and bar must not be negative. With four chords
// of two bars each, bar 9 gives 9 / 2 = 4, and 4 % 4 = 0, the first chord again.
struct Progression {
    std::vector<Harmony> chords;
    int bars_per_chord = 1;
    const Harmony& at_bar(int bar) const {
        return chords[static_cast<std::size_t>(bar / bars_per_chord) % chords.size()];
    }
};

// True when the notes lie whole octaves apart in either direction. This also lets a bare pitch
// class stand in for a note: 57 against class 9 differs by 48, so 57 is an A.
bool same_class(int a, int b) { return ((a - b) % 12 + 12) % 12 == 0; }

bool is_chord_tone(int note, const Harmony& h) {
    if (same_class(note, h.bass)) return true;
    return std::any_of(h.voicing.begin(), h.voicing.end(), [&](int v) { return same_class(note, v); });
}

// Searches outwards one semitone at a time, trying upwards first, so a tie goes to the higher
// note. Six semitones either way cover all twelve pitch classes and the bass counts as a chord
// tone, so a match is found. For 65 over Cmaj9, 66 fails and 64 (E) is returned. The result may
// leave the scale's range.
int nearest_chord_tone(int note, const Harmony& h) {
    for (int d = 0; d < 7; ++d) {
        if (is_chord_tone(note + d, h)) return note + d;
        if (is_chord_tone(note - d, h)) return note - d;
    }
    return note;
}

// All notes of a scale (pitch classes) between lo and hi.
std::vector<int> scale_notes(const std::vector<int>& classes, int lo, int hi) {
    // The result ascends whatever the order of the classes, which the binary search in
    // compose_melody depends on. Classes {0, 2, 4, 7, 9} from 67 give 67, 69, 72, 74, 76 and so
    // on.
    std::vector<int> notes;
    for (int n = lo; n <= hi; ++n)
        if (std::any_of(classes.begin(), classes.end(), [&](int c) { return same_class(n, c); })) notes.push_back(n);
    return notes;
}

// One track being written: a mix, its tempo and a random source for phrasing and feel.
struct Song {
    Song(double seconds, double bpm_, std::uint64_t seed) : mix{seconds}, bpm{bpm_}, rng{seed} {}
    // Used for positions and durations alike. At 86 bpm one beat is about 0.698 s.
    double at(double beat) const { return beat * 60.0 / bpm; }
    double beat_seconds() const { return 60.0 / bpm; }
    // Counts whole bars of four beats and drops the remainder. The composers add one bar so that
    // the music also fills that remainder: 183.6 s at 86 bpm is 65.8 bars, so 65 here and 66
    // written.
    int bars() const { return static_cast<int>(mix.seconds() / (4.0 * beat_seconds())); }
    // A few milliseconds of looseness, like a player.
    double loose(double seconds, double amount = 0.006) { return std::max(0.0, seconds + rng.range(-amount, amount)); }
    // The change is proportional to the velocity, so quiet notes wander less than loud ones. The
    // clamp keeps the result in 0 to 1.
    float vary(float velocity, float amount = 0.12f) {
        return std::clamp(velocity * (1.0f + amount * rng.bipolar()), 0.0f, 1.0f);
    }

    Mix mix;
    double bpm;
    // All random choices of a track draw from this one sequence. Adding, removing or reordering a
    // draw therefore changes the choices that follow it, even in parts of the track that were not
    // touched.
    Rng rng;
};

// Beat counts from the start of the song and length is in beats; Song::at turns both into seconds.
struct MelodyNote {
    double beat;
    double length;
    int note;
    float velocity;
};

// Beat counts from the start of the motif. Step is a move along the scale from the previous note,
// not a pitch, so one motif can be played over different chords.
struct MotifNote {
    double beat;
    double length;
    int step;
};

// A two-bar rhythmic and melodic cell.
std::vector<MotifNote> make_motif(Rng& rng, double density) {
    std::vector<MotifNote> motif;
    // Starts on the beat or half a beat late. Since this is below 7, the motif gets at least one
    // note.
    double beat = rng.chance(0.6) ? 0.0 : 0.5;
    // Repeated entries weight the draw: six of the eleven move by a single step. The entries add
    // up to zero, so a melody has no built-in drift up or down.
    const int steps[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3, 1, -1};
    while (beat < 7.0) {
        double length = std::vector<double>{0.5, 0.5, 1.0, 1.0, 1.5, 2.0}[static_cast<std::size_t>(rng.below(6))];
        // Sparse melodies get notes of 1 to 4 beats instead of 0.5 to 2.
        if (density < 0.5) length *= 2.0;
        // Keeps a note inside the 8 beats: one of 4 beats drawn at beat 6.5 is cut to 1.5.
        length = std::min(length, 8.0 - beat);
        motif.push_back({beat, length, steps[rng.below(11)]});
        beat += length;
        // Rests become likelier as density falls: about 16% after a note at 0.55, and 28% at 0.2.
        if (rng.chance(0.35 * (1.0 - density))) beat += rng.chance(0.5) ? 0.5 : 1.0;
    }
    // Holds the last note to the end of the two bars. A one-beat note at 5.5 followed by a
    // one-beat rest stops the loop at 7.5, and the note is then lengthened to 2.5.
    if (!motif.empty()) motif.back().length = std::max(motif.back().length, 8.0 - motif.back().beat);
    return motif;
}

// A melody over `bars` bars of 4 beats from `first_bar`: motifs A B A B', their steps walking
// the scale and strong beats landing on chord tones.
std::vector<MelodyNote> compose_melody(Rng& rng, const Progression& prog, int first_bar, int bars,
                                       const std::vector<int>& scale, int centre, double density) {
    const auto a = make_motif(rng, density);
    const auto b = make_motif(rng, density);
    auto b2 = b;
    // B' differs from B in its last move alone, which turns the other way and one step lower: 2
    // becomes -3, and -1 becomes 0.
    if (!b2.empty()) b2.back().step = -b2.back().step - 1;
    const std::vector<const std::vector<MotifNote>*> plan{&a, &b, &a, &b2};
    std::vector<MelodyNote> notes;
    const auto centre_at = std::lower_bound(scale.begin(), scale.end(), centre);
    // Index of the first scale note at or above the centre. The scale must not be empty, or the
    // clamp below would have crossed limits.
    const int home = static_cast<int>(centre_at - scale.begin());
    const int top = static_cast<int>(scale.size()) - 1;
    // One motif fills two bars, so bars should be even; an odd count would let the last motif run
    // one bar over. Eight bars play the plan exactly once.
    for (int bar = 0; bar < bars; bar += 2) {
        const auto& motif = *plan[static_cast<std::size_t>(bar / 2) % plan.size()];
        // Each motif starts again from home, so a repeated A follows the same scale positions and
        // differs just where the chords pull its notes elsewhere.
        int index = home;
        for (const auto& m : motif) {
            // Keeps the walk within 5 scale steps below home and 6 above, and inside the scale.
            // The clamped index carries on to the next note.
            index = std::clamp(index + m.step, std::max(home - 5, 0), std::min(home + 6, top));
            const double beat = (first_bar + bar) * 4.0 + m.beat;
            // The chord is looked up where the note starts: a note at 5.5 in a motif from bar 20
            // is beat 85.5, so bar 21.
            const Harmony& h = prog.at_bar(static_cast<int>(beat / 4.0));
            int note = scale[static_cast<std::size_t>(index)];
            const bool strong = std::fmod(m.beat, 1.0) == 0.0;
            // Long notes are pulled to the chord even off the beat, because a clash would be held.
            // The index is left alone, so the walk goes on from the scale position and not from
            // the adjusted pitch.
            if (strong || m.length >= 1.5) note = nearest_chord_tone(note, h);
            // The first and third beats of a bar get the full accent.
            const float accent = std::fmod(m.beat, 2.0) == 0.0 ? 1.0f : 0.85f;
            notes.push_back({beat, m.length, note, accent});
        }
    }
    return notes;
}

// Sustained chords on a pad for each chord change in [first_bar, last_bar).
void pad_chords(Song& s, const Progression& prog, int first_bar, int last_bar, const PadTone& tone, float gain,
                float send, int transpose = 0) {
    // first_bar should fall on a chord change, because steps are counted from it; otherwise a pad
    // would hold one chord across the change to the next.
    for (int bar = first_bar; bar < last_bar; bar += prog.bars_per_chord) {
        const Harmony& h = prog.at_bar(bar);
        // Cuts the final chord short at last_bar. With four bars per chord and last_bar 77, the
        // chord at bar 76 lasts one bar.
        const int bars = std::min(prog.bars_per_chord, last_bar - bar);
        for (int note : h.voicing)
            s.mix.place(synth::pad(static_cast<float>(note + transpose), s.at(bars * 4.0), tone, s.rng), s.at(bar * 4.0),
                        gain, send);
    }
}

// Lowers a note buffer after every beat, the breathing "pump" of dance music.
void pump(Buffer& note, double start_seconds, double beat_seconds, float depth) {
    for (std::size_t i = 0; i < note.size(); ++i) {
        // Time is measured from the start of the song, so the dips fall on the song's beats
        // wherever the note begins. A depth of 0.75 gives a gain of 0.25 on the beat and about
        // 0.72 after 0.11 s.
        double t = start_seconds + static_cast<double>(i) / synth::sample_rate;
        double since = std::fmod(t, beat_seconds);
        note[i] *= 1.0f - depth * static_cast<float>(std::exp(-since / 0.11));
    }
}

// ---------------------------------------------------------------------------------------------
// Work: a warm, steady lo-fi groove. Electric piano comping over ii-V-I-vi, round bass, swung
// brushes of hats, a soft snare on two and four, and a relaxed electric piano melody.
Buffer compose_work(double seconds) {
    Song s{seconds, 86.0, 0x3011};
    const Progression prog{{{38, {53, 57, 60, 64}},   // Dm9
                            {43, {53, 57, 59, 64}},   // G13
                            {36, {52, 55, 59, 62}},   // Cmaj9
                            {45, {52, 55, 57, 60}}},  // Am7
                           1};
    const auto scale = scale_notes({0, 2, 4, 5, 7, 9, 11}, 60, 88);
    const int bars = s.bars() + 1;
    // Delay of the off-beats in beats, about 63 ms at this tempo. Keys, bass, kick, hats and
    // melody share it so that their off-beats coincide.
    const double swing = 0.09;
    // Bass and drums leave out the first four bars, the last three and a break in bars 36 to 43.
    // The melody's phrases below start so that they also stay clear of the break.
    auto in_groove = [&](int bar) { return bar >= 4 && bar < bars - 3 && !(bar >= 36 && bar < 44); };
    PadTone warm;
    warm.cutoff_hz = 900.0f;
    warm.attack = 1.5f;
    pad_chords(s, prog, 0, bars, warm, 0.10f, 0.5f);
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const Harmony& next = prog.at_bar(bar + 1);
        const double b0 = bar * 4.0;
        // Keys: on the one and an anticipated hit on the "and" of two.
        for (auto [beat, length, vel] : {std::tuple{0.0, 1.6, 0.62f}, std::tuple{2.5 + swing, 1.2, 0.5f}}) {
            // In the last bar of each four-bar round the second chord is dropped about half the
            // time.
            if (beat > 0.0 && bar % 4 == 3 && s.rng.chance(0.5)) continue;
            for (int note : h.voicing)
                s.mix.place(synth::electric_piano(static_cast<float>(note), s.at(length), s.vary(vel)),
                            s.loose(s.at(b0 + beat), 0.004), 0.22f, 0.3f);
        }
        if (!in_groove(bar)) continue;
        // Bass: root, the fifth, and an approach into the next chord.
        s.mix.place(synth::bass(static_cast<float>(h.bass), s.at(1.4), 0.9f), s.at(b0), 0.5f, 0.0f);
        s.mix.place(synth::bass(static_cast<float>(h.bass + 7), s.at(0.5), 0.7f), s.at(b0 + 2.5 + swing), 0.5f, 0.0f);
        // Lands a semitone from the next root, on the side the line comes from: 38 to 43 goes
        // through 42, and 43 to 36 goes through 37.
        int approach = next.bass + (next.bass > h.bass ? -1 : 1);
        s.mix.place(synth::bass(static_cast<float>(approach), s.at(0.4), 0.6f), s.at(b0 + 3.5 + swing), 0.5f, 0.0f);
        // Drums.
        s.mix.place(synth::kick(s.vary(0.9f), 0.8f, 0.3f), s.at(b0), 0.45f, 0.05f);
        s.mix.place(synth::kick(s.vary(0.7f), 0.8f, 0.3f), s.at(b0 + 2.5 + swing), 0.45f, 0.05f);
        if (bar % 2 == 1) s.mix.place(synth::kick(s.vary(0.5f), 0.8f, 0.3f), s.at(b0 + 1.75), 0.5f, 0.05f);
        for (double beat : {1.0, 3.0})
            s.mix.place(synth::snare(s.vary(0.55f), s.rng, 0.13f), s.loose(s.at(b0 + beat)), 0.4f, 0.25f);
        for (int e = 0; e < 8; ++e) {
            double beat = e * 0.5 + (e % 2 ? swing : 0.0);
            s.mix.place(synth::hat(s.vary(e % 2 ? 0.35f : 0.55f), s.rng, 0.04f), s.loose(s.at(b0 + beat)), 0.3f, 0.1f);
        }
    }
    for (int first : {20, 28, 44, 52}) {
        for (const auto& n : compose_melody(s.rng, prog, first, 8, scale, 72, 0.55)) {
            // The composer works on an even grid, so its off-beat notes are delayed here to sit
            // with the hats and keys.
            double beat = n.beat + (std::fmod(n.beat, 1.0) != 0.0 ? swing : 0.0);
            s.mix.place(synth::electric_piano(static_cast<float>(n.note), s.at(n.length * 0.9), s.vary(0.7f * n.velocity)),
                        s.loose(s.at(beat)), 0.3f, 0.35f);
        }
    }
    return s.mix.render(0.55f, 0.5f);
}

// Reading: calm plucked arpeggios in eighths, a soft pad and bass, and a sparse bell melody.
Buffer compose_reading(double seconds) {
    Song s{seconds, 70.0, 0x4EAD};
    const Progression prog{{{36, {48, 55, 64, 67, 71, 74}},   // Cmaj9
                            {45, {45, 52, 60, 64, 67, 71}},   // Am9
                            {41, {41, 48, 57, 60, 64, 67}},   // Fmaj9
                            {43, {43, 50, 59, 62, 64, 69}}},  // G6/9
                           2};
    const auto scale = scale_notes({0, 2, 4, 7, 9}, 67, 91);
    const int bars = s.bars() + 1;
    PadTone soft;
    soft.cutoff_hz = 1100.0f;
    soft.attack = 2.5f;
    soft.release = 3.0f;
    // Raised an octave, since these voicings reach down to 41 and would muddy the bass. It enters
    // at bar 4, after the arpeggio has played alone.
    pad_chords(s, prog, 4, bars, soft, 0.07f, 0.6f, 12);
    // Indexes into the voicing for two bars of eighths, which is how long one chord lasts. Even
    // bars read the first half and odd bars the second. Index 5 reaches the top of the six-note
    // voicings.
    const int pattern[] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 2, 3, 5, 4, 3, 2, 1};
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const double b0 = bar * 4.0;
        for (int e = 0; e < 8; ++e) {
            int note = h.voicing[static_cast<std::size_t>(pattern[(bar % 2) * 8 + e]) % h.voicing.size()] + 12;
            float vel = e == 0 ? 0.8f : (e % 2 ? 0.5f : 0.62f);
            s.mix.place(synth::pluck(static_cast<float>(note), s.vary(vel), 1.4f, 0.35f), s.loose(s.at(b0 + e * 0.5), 0.005),
                        0.28f, 0.4f);
        }
        // Even bars are where the chords change, so there is one bass note per chord, released
        // half a beat before the next.
        if (bar >= 4 && bar < bars - 2 && bar % 2 == 0)
            s.mix.place(synth::bass(static_cast<float>(h.bass), s.at(7.5), 0.8f, 1.05f, 350.0f), s.at(b0), 0.3f, 0.1f);
    }
    for (int first : {16, 24, 40}) {
        for (const auto& n : compose_melody(s.rng, prog, first, 8, scale, 76, 0.3))
            s.mix.place(synth::bell(static_cast<float>(n.note), s.vary(0.5f * n.velocity), 0.9f), s.loose(s.at(n.beat)),
                        0.16f, 0.55f);
    }
    return s.mix.render(0.7f, 0.45f);
}

// Surfing: a pad that swells and ebbs with the waves, the sea itself, a shaker and rim groove,
// round bass and a small ukulele-like riff.
Buffer compose_surfing(double seconds) {
    Song s{seconds, 92.0, 0x5E4F};
    const Progression prog{{{45, {56, 59, 61, 64, 71}},   // Amaj9
                            {42, {57, 61, 64, 66, 68}},   // F#m9
                            {38, {57, 61, 64, 66, 69}},   // Dmaj9 (A C# E F# A)
                            {40, {56, 59, 61, 64, 66}}},  // E6/9
                           2};
    const auto scale = scale_notes({9, 11, 1, 4, 6}, 64, 90);
    const int bars = s.bars() + 1;
    // Eight beats, or one chord, about 5.2 s. The sea and the pad's filter both take this period,
    // so they rise and fall at the same rate and in step with the harmony.
    const double wave = s.at(8.0);
    Buffer sea = synth::ocean(seconds, wave, s.rng);
    s.mix.place(sea, 0.0, 0.55f, 0.2f);
    PadTone swell;
    swell.cutoff_hz = 1300.0f;
    swell.cutoff_swing = 0.6f;
    swell.swing_hz = static_cast<float>(1.0 / wave);
    swell.attack = 2.0f;
    swell.release = 2.5f;
    pad_chords(s, prog, 0, bars, swell, 0.11f, 0.5f);
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const double b0 = bar * 4.0;
        // Shaker, rim, kick and bass stay out of the first four bars, the last two and a break in
        // bars 28 to 31. Pad, sea and riff are not affected by it.
        const bool groove = bar >= 4 && bar < bars - 2 && !(bar >= 28 && bar < 32);
        if (!groove) continue;
        for (int x = 0; x < 16; ++x) {
            // The accent falls on the half beat (x = 2, 6, 10, 14), and the odd sixteenths are the
            // softest.
            float vel = x % 4 == 2 ? 0.6f : (x % 2 ? 0.25f : 0.4f);
            s.mix.place(synth::shaker(s.vary(vel), s.rng), s.loose(s.at(b0 + x * 0.25), 0.004), 0.3f, 0.15f);
        }
        for (double beat : {1.5, 3.0})
            s.mix.place(synth::rim(s.vary(0.5f), 1500.0f), s.loose(s.at(b0 + beat)), 0.22f, 0.35f);
        s.mix.place(synth::kick(s.vary(0.6f), 0.5f, 0.25f), s.at(b0), 0.45f, 0.05f);
        if (bar % 2 == 1) s.mix.place(synth::kick(s.vary(0.45f), 0.5f, 0.25f), s.at(b0 + 2.5), 0.45f, 0.05f);
        // Root, fifth and octave, taken an octave down: a bass of 45 plays 33, 40 and 45.
        for (auto [beat, length, offset] : {std::tuple{0.0, 1.2, 0}, std::tuple{1.5, 0.8, 7}, std::tuple{3.0, 0.8, 12}})
            s.mix.place(synth::bass(static_cast<float>(h.bass + offset - 12), s.at(length), 0.8f, 1.2f, 500.0f),
                        s.at(b0 + beat), 0.6f, 0.0f);
    }
    for (int first : {8, 16, 36, 44}) {
        // Drops a phrase that would run into the last two bars, should the track be made shorter.
        if (first + 8 > bars - 2) continue;
        for (const auto& n : compose_melody(s.rng, prog, first, 8, scale, 73, 0.6))
            s.mix.place(synth::pluck(static_cast<float>(n.note), s.vary(0.7f * n.velocity), 0.5f, 0.6f), s.loose(s.at(n.beat)),
                        0.24f, 0.35f);
    }
    return s.mix.render(0.75f, 0.4f);
}

// Meditation: a slow, breathing drone on D with singing bowls struck now and then.
Buffer compose_meditation(double seconds) {
    Song s{seconds, 60.0, 0x3ED1};
    PadTone drone;
    drone.voices = 4;
    drone.detune_cents = 6.0f;
    drone.cutoff_hz = 520.0f;
    drone.cutoff_swing = 0.45f;
    drone.swing_hz = 0.03f;
    drone.attack = 6.0f;
    drone.release = 6.0f;
    // D, A and D an octave higher, held for the whole track, with the lowest the loudest.
    for (int note : {38, 45, 50})
        s.mix.place(synth::pad(static_cast<float>(note), seconds, drone, s.rng), 0.0, note == 38 ? 0.3f : 0.2f, 0.4f);
    // A second, higher layer comes and goes in long waves.
    PadTone halo = drone;
    halo.cutoff_hz = 1200.0f;
    halo.attack = 12.0f;
    halo.release = 10.0f;
    const std::vector<std::vector<int>> colours{{57, 62, 66}, {55, 62, 69}, {57, 64, 69}, {54, 62, 66}};
    // Layers of 30 s start 48 s apart, and none starts in the last 40 s: for 368.5 s they fall at
    // 20, 68 and so on up to 308. k is a double because it shares t's declaration; it counts whole
    // layers and picks the colour.
    for (double t = 20.0, k = 0; t < seconds - 40.0; t += 48.0, ++k)
        for (int note : colours[static_cast<std::size_t>(k) % colours.size()])
            s.mix.place(synth::pad(static_cast<float>(note), 30.0, halo, s.rng), t, 0.09f, 0.7f);
    const int bowl_notes[] = {62, 69, 64, 57, 66, 74, 71};
    // The gap to the next strike is drawn after each bowl, from 9 to 16 s. No bowl is struck in
    // the last 12 s, which leaves it time to ring.
    for (double t = 3.0; t < seconds - 12.0; t += s.rng.range(9.0, 16.0)) {
        int note = bowl_notes[s.rng.below(7)];
        s.mix.place(synth::singing_bowl(static_cast<float>(note), s.vary(0.8f, 0.2f), 5.0f, s.rng), t, 0.8f, 0.5f);
    }
    return s.mix.render(0.85f, 0.3f);
}

// Study: soft piano patterns, a steady broken-chord figure in the left hand and a repeating
// right-hand cell, a gentle pad and a quiet pulse in the middle.
Buffer compose_study(double seconds) {
    Song s{seconds, 76.0, 0x57D1};
    const Progression prog{{{45, {64, 67, 71, 72}},   // Am(add9)
                            {41, {64, 65, 69, 72}},   // Fmaj7
                            {36, {64, 67, 72, 74}},   // C(add9)
                            {43, {62, 67, 71, 74}}},  // G
                           1};
    const auto scale = scale_notes({0, 2, 4, 7, 9, 11, 5}, 67, 91);
    const int bars = s.bars() + 1;
    PadTone felt;
    felt.cutoff_hz = 800.0f;
    felt.attack = 2.0f;
    // Sounds an octave below the right hand, which plays the same voicing.
    pad_chords(s, prog, 4, bars - 2, felt, 0.06f, 0.5f, -12);
    const int right[] = {0, 2, 1, 2, 0, 2, 1, 3};
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const double b0 = bar * 4.0;
        // Left hand: root, fifth, octave, fifth in eighths.
        const int left[] = {h.bass, h.bass + 7, h.bass + 12, h.bass + 7};
        // The four-note figure is played twice per bar, with a stronger first note.
        for (int e = 0; e < 8; ++e)
            s.mix.place(synth::piano(static_cast<float>(left[e % 4]), s.at(0.6), s.vary(e == 0 ? 0.6f : 0.42f)),
                        s.loose(s.at(b0 + e * 0.5), 0.004), 0.3f, 0.3f);
        if (bar < 2) continue;
        for (int e = 0; e < 8; ++e) {
            // The quarter beat added below puts these notes between the left hand's eighths, so
            // the two hands together make steady sixteenths.
            int note = h.voicing[static_cast<std::size_t>(right[e]) % h.voicing.size()];
            s.mix.place(synth::piano(static_cast<float>(note), s.at(0.5), s.vary(e % 2 ? 0.35f : 0.45f)),
                        s.loose(s.at(b0 + e * 0.5 + 0.25), 0.004), 0.22f, 0.35f);
        }
        // The kick and shaker cover the middle of the track alone, from bar 12 until six bars
        // before the end.
        if (bar >= 12 && bar < bars - 6) {
            s.mix.place(synth::kick(s.vary(0.45f), 0.4f, 0.25f), s.at(b0), 0.4f, 0.05f);
            s.mix.place(synth::kick(s.vary(0.35f), 0.4f, 0.25f), s.at(b0 + 2.5), 0.4f, 0.05f);
            for (int q = 0; q < 4; ++q)
                s.mix.place(synth::shaker(s.vary(q % 2 ? 0.45f : 0.3f), s.rng), s.loose(s.at(b0 + q + 0.5)), 0.25f, 0.2f);
        }
    }
    for (int first : {8, 20, 32}) {
        if (first + 8 > bars - 2) continue;
        for (const auto& n : compose_melody(s.rng, prog, first, 8, scale, 79, 0.4))
            s.mix.place(synth::piano(static_cast<float>(n.note), s.at(n.length), s.vary(0.62f * n.velocity)),
                        s.loose(s.at(n.beat)), 0.3f, 0.4f);
    }
    return s.mix.render(0.65f, 0.5f);
}

// Deep work: a deep minimal pulse. A soft four-to-the-floor kick, an eighth-note sub bass whose
// filter opens and closes, a muted sixteenth-note sequence and a dark pad.
Buffer compose_deep_work(double seconds) {
    Song s{seconds, 112.0, 0xDEE9};
    // The first chord is entered twice, so it holds for eight bars and the full cycle takes
    // sixteen.
    const Progression prog{{{36, {51, 55, 58, 62}},   // Cm9
                            {36, {51, 55, 58, 62}},
                            {32, {51, 55, 60, 63}},   // Abmaj7
                            {34, {50, 53, 58, 62}}},  // Bb
                           4};
    const int bars = s.bars() + 1;
    PadTone dark;
    dark.cutoff_hz = 650.0f;
    dark.cutoff_swing = 0.5f;
    dark.swing_hz = 0.05f;
    dark.attack = 3.0f;
    dark.release = 3.0f;
    pad_chords(s, prog, 0, bars, dark, 0.09f, 0.6f);
    const int sequence[] = {0, 2, 1, 3, 0, 2, 3, 1, 0, 2, 1, 3, 2, 0, 3, 1};
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const double b0 = bar * 4.0;
        const bool pulse = bar >= 4 && bar < bars - 3;
        // The breakdown silences kick and hats but leaves bass, sequence and pad playing.
        const bool breakdown = bar >= 40 && bar < 48;
        // Swings between 0 and 1 about every 18 bars, so it drifts against the 16-bar chord cycle.
        // It moves the bass filter between 180 and 440 and scales the sequence between 0.6 and 1
        // of its velocity.
        float open = 0.5f + 0.5f * static_cast<float>(std::sin(bar * 0.35));
        if (pulse) {
            for (int e = 0; e < 8; ++e) {
                // The off-beat eighths are louder, as the kick takes the beats.
                float vel = e % 2 ? 0.85f : 0.6f;
                s.mix.place(synth::bass(static_cast<float>(h.bass), s.at(0.4), vel, 1.6f, 180.0f + 260.0f * open),
                            s.at(b0 + e * 0.5), 0.6f, 0.0f);
            }
        }
        if (pulse && !breakdown) {
            for (int q = 0; q < 4; ++q) s.mix.place(synth::kick(0.85f, 0.6f, 0.32f), s.at(b0 + q), 0.5f, 0.03f);
            if (bar >= 8)
                for (int x = 0; x < 16; ++x)
                    s.mix.place(synth::hat(s.vary(x % 4 == 2 ? 0.5f : 0.22f), s.rng, 0.03f), s.at(b0 + x * 0.25), 0.22f, 0.1f);
        }
        if (bar >= 2 && bar < bars - 1) {
            for (int x = 0; x < 16; ++x) {
                int note = h.voicing[static_cast<std::size_t>(sequence[x]) % h.voicing.size()] + 12;
                // An accent on every third sixteenth cuts across the four-four kick; it starts
                // over in each bar, so steps 15 and 0 are accented back to back.
                float vel = (x % 3 == 0 ? 0.6f : 0.35f) * (0.6f + 0.4f * open);
                s.mix.place(synth::pluck(static_cast<float>(note), vel, 0.35f, 0.15f), s.at(b0 + x * 0.25), 0.18f, 0.45f);
            }
        }
    }
    return s.mix.render(0.6f, 0.6f);
}

// Rest: rain on the window, slow soft pads, a few quiet electric piano notes.
Buffer compose_rest(double seconds) {
    Song s{seconds, 60.0, 0x4E57};
    const Progression prog{{{41, {57, 60, 64, 65}},   // Fmaj7
                            {40, {55, 59, 62, 64}},   // Em7
                            {38, {57, 60, 64, 65}},   // Dm9
                            {36, {55, 59, 64, 67}}},  // Cmaj7
                           2};
    const auto scale = scale_notes({0, 2, 4, 5, 7, 9, 11}, 67, 84);
    const int bars = s.bars() + 1;
    s.mix.place(synth::rain(seconds, s.rng), 0.0, 0.6f, 0.15f);
    PadTone hush;
    hush.cutoff_hz = 950.0f;
    hush.attack = 3.0f;
    hush.release = 3.5f;
    hush.cutoff_swing = 0.3f;
    pad_chords(s, prog, 0, bars, hush, 0.11f, 0.6f);
    // Steps by one chord, two bars. The 7.5-beat bass note ends just before the next one.
    for (int bar = 0; bar < bars; bar += 2) {
        const Harmony& h = prog.at_bar(bar);
        if (bar >= 2 && bar < bars - 2)
            s.mix.place(synth::bass(static_cast<float>(h.bass), s.at(7.5), 0.7f, 1.0f, 300.0f), s.at(bar * 4.0), 0.45f, 0.2f);
    }
    // Eight-bar phrases with four bars of rest between them, as many as end two bars before the
    // close. With 41 bars they start at 4, 16 and 28.
    for (int first = 4; first + 8 <= bars - 2; first += 12)
        for (const auto& n : compose_melody(s.rng, prog, first, 8, scale, 72, 0.2))
            s.mix.place(synth::electric_piano(static_cast<float>(n.note), s.at(n.length), s.vary(0.45f * n.velocity)),
                        s.loose(s.at(n.beat), 0.02), 0.26f, 0.55f);
    return s.mix.render(0.8f, 0.4f);
}

// Exercise: an upbeat pulse. Four-to-the-floor kick, claps, open off-beat hats, a driving off-beat
// bass, pumping chords and a bright arpeggio.
Buffer compose_exercise(double seconds) {
    Song s{seconds, 126.0, 0xE8E4};
    const Progression prog{{{45, {57, 60, 64, 69}},   // Am
                            {41, {57, 60, 65, 69}},   // F
                            {36, {55, 60, 64, 67}},   // C
                            {43, {55, 59, 62, 67}}},  // G
                           2};
    const int bars = s.bars() + 1;
    PadTone bright;
    bright.cutoff_hz = 2200.0f;
    bright.attack = 0.05f;
    bright.release = 0.6f;
    bright.detune_cents = 14.0f;
    const double beat = s.beat_seconds();
    // The chords are placed here and not through pad_chords because each buffer must go through
    // pump before it is mixed.
    for (int bar = 0; bar < bars; bar += prog.bars_per_chord) {
        const Harmony& h = prog.at_bar(bar);
        if (bar < 4 || bar >= bars - 2) continue;
        for (int note : h.voicing) {
            // Eight beats equal the two bars per chord set above; the two must change together or
            // the chords will overlap or leave gaps.
            Buffer n = synth::pad(static_cast<float>(note), s.at(8.0), bright, s.rng);
            pump(n, s.at(bar * 4.0), beat, 0.75f);
            s.mix.place(n, s.at(bar * 4.0), 0.07f, 0.3f);
        }
    }
    for (int bar = 0; bar < bars; ++bar) {
        const Harmony& h = prog.at_bar(bar);
        const double b0 = bar * 4.0;
        // The off-beat bass waits until bar 8 and pauses for the breakdown. The hats on the half
        // beats and, from bar 16, the arpeggio play through it.
        const bool drop = bar >= 8 && bar < bars - 4 && !(bar >= 32 && bar < 40);
        const bool breakdown = bar >= 32 && bar < 40;
        if (!breakdown && bar < bars - 1)
            for (int q = 0; q < 4; ++q) s.mix.place(synth::kick(0.95f, 1.1f, 0.28f), s.at(b0 + q), 0.55f, 0.02f);
        for (int q = 0; q < 4; ++q)
            s.mix.place(synth::hat(s.vary(0.5f), s.rng, 0.1f), s.loose(s.at(b0 + q + 0.5), 0.003), 0.3f, 0.15f);
        if (bar >= 4 && !breakdown && bar < bars - 2) {
            for (double q : {1.0, 3.0}) s.mix.place(synth::clap(s.vary(0.8f), s.rng), s.at(b0 + q), 0.35f, 0.3f);
            for (int x = 0; x < 16; ++x)
                s.mix.place(synth::hat(s.vary(x % 2 ? 0.25f : 0.15f), s.rng, 0.025f), s.at(b0 + x * 0.25), 0.2f, 0.05f);
        }
        if (drop) {
            for (int q = 0; q < 4; ++q) {
                // An octave below the chord's bass, with the last note of odd bars jumping up: for
                // 45 that is 33, 33, 33, 45.
                int note = h.bass - 12 + (q == 3 && bar % 2 ? 12 : 0);
                s.mix.place(synth::bass(static_cast<float>(note), s.at(0.35), 0.95f, 2.2f, 900.0f), s.at(b0 + q + 0.5), 0.55f, 0.0f);
            }
        }
        if (bar >= 16 && bar < bars - 4) {
            const int arp[] = {0, 1, 2, 3, 2, 1, 3, 2};
            for (int x = 0; x < 16; ++x) {
                // The eight-step figure runs twice per bar. The index is not wrapped to the
                // voicing's size here, so each chord needs at least four notes.
                int note = h.voicing[static_cast<std::size_t>(arp[x % 8])] + 12;
                s.mix.place(synth::pluck(static_cast<float>(note), s.vary(x % 4 == 0 ? 0.7f : 0.5f), 0.25f, 0.8f),
                            s.at(b0 + x * 0.25), 0.15f, 0.3f);
            }
        }
    }
    return s.mix.render(0.5f, 0.5f);
}

// The name becomes the file name and is also handed to the Vorbis writer; the length in seconds is
// passed to compose.
struct Track {
    std::string name;
    double seconds;
    std::function<Buffer(double)> compose;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_music <output directory>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::vector<Track> tracks{
        {"work", 183.6, compose_work},       {"reading", 195.0, compose_reading},
        {"surfing", 141.8, compose_surfing}, {"meditation", 368.5, compose_meditation},
        {"study", 144.0, compose_study},     {"deep_work", 164.9, compose_deep_work},
        {"rest", 162.7, compose_rest},       {"exercise", 122.4, compose_exercise}};

    // Tracks are independent: render them on all cores, longest first.
    std::vector<std::size_t> order(tracks.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Starting the long tracks first leaves short ones to fill the end, so no core is left working
    // alone on a long one. The order has no effect on the sound, as each Song owns its random
    // source.
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return tracks[a].seconds > tracks[b].seconds; });
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker, so no track is rendered twice. A
        // worker stops once its index is past the end.
        for (std::size_t k; (k = next++) < order.size();) {
            const Track& track = tracks[order[k]];
            Buffer samples = track.compose(track.seconds);
            // Sets the exact length, cutting or adding silence, before mastering. The fade then
            // lies at the true end of the file and the loudness is measured on what is written.
            samples.resize(synth::samples_for(track.seconds), 0.0f);
            synth::master(samples, target_rms_db, ceiling_db, fade_seconds);
            const auto path = dir / (track.name + ".ogg");
            if (!synth::write_ogg_vorbis(path, samples, vorbis_quality, track.name)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                ++failures;
            } else {
                // Reports the levels after mastering, converted from amplitude: 0.1 is -20 dB.
                std::printf("%-10s %6.1f s  rms %5.1f dBFS  peak %5.1f dBFS\n", track.name.c_str(), track.seconds,
                            20.0 * std::log10(synth::rms(samples)), 20.0 * std::log10(synth::peak(samples)));
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one. More
    // than eight threads would be idle with eight tracks.
    const unsigned cores = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
    std::vector<std::jthread> pool;
    for (unsigned i = 0; i < cores; ++i) pool.emplace_back(worker);
    // Destroying a jthread joins it, so this waits for all the workers. Without it the exit code
    // would be read from failures while tracks were still being written.
    pool.clear();
    return failures == 0 ? 0 : 1;
}
