// What an alarm's or a timer's choice of sound plays, the user's files read as the program reads
// them, and their conversion to the output's rate.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <complex>
#include <string>
#include <variant>
#include <vector>

#include "../audio/tone_files.h"
#include "as_nobody.h"
#include "audio/backend/resampler.h"
#include "audio/backend/sound_file.h"
#include "audio/sound_choice.h"

namespace {

using audio::BuiltInSound;
using audio::ResolvedSound;
using audio::Sound;
using audio::SoundChoice;
using Kind = audio::SoundChoice::Kind;

// An empty text means Default, a known key BuiltIn and a leading slash File; whatever is left
// becomes Unknown and keeps its text. Keys are matched by case: "Harp" is Unknown here, while
// "harp" resolves to a sound in the next test.
TEST(SoundChoice, NamesAndPathsAreToldApart) {
    const struct {
        const char* text;
        SoundChoice choice;
    } cases[] = {
        {"", {Kind::Default, audio::kAlarmSound, ""}},
        {"bell", {Kind::BuiltIn, BuiltInSound::Bell, ""}},
        {"music_box", {Kind::BuiltIn, BuiltInSound::MusicBox, ""}},
        {"sunrise", {Kind::BuiltIn, BuiltInSound::Sunrise, ""}},
        {"/home/ana/Music/wake up.mp3", {Kind::File, audio::kAlarmSound, "/home/ana/Music/wake up.mp3"}},
        // Not a name this version knows, not an absolute path.
        {"Harp", {Kind::Unknown, audio::kAlarmSound, "Harp"}},
        {"birdsong", {Kind::Unknown, audio::kAlarmSound, "birdsong"}},
        {"Music/wake.mp3", {Kind::Unknown, audio::kAlarmSound, "Music/wake.mp3"}},
        {"~/wake.mp3", {Kind::Unknown, audio::kAlarmSound, "~/wake.mp3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(audio::parse_sound(c.text), c.choice) << c.text;
    // Each sound's key must read back as the same sound, so an entry added to kBuiltInSounds
    // without a key and a title fails here.
    for (BuiltInSound s : audio::kBuiltInSounds) {
        EXPECT_EQ(audio::built_in_sound(audio::sound_key(s)), s);
        EXPECT_FALSE(audio::sound_title(s).empty());
    }
}

// The resolution of a choice against the files as they are on disk.
TEST(SoundChoice, AFileThatCannotBePlayedGivesTheDefaultAndSaysWhy) {
    tone_files::Folder dir;
    ASSERT_TRUE(tone_files::write(dir / "tone.wav", {}));
    ASSERT_TRUE(tone_files::write(dir / "tone.flac", {.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16}));
    ASSERT_TRUE(tone_files::write(dir / "tone.ogg", {.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS}));
    ASSERT_TRUE(tone_files::write(dir / "silent.wav", {.seconds = 0.0}));
    tone_files::write_text(dir / "notes.txt", "Not a sound, only words.\n");
    // "ID3" is how a tagged MP3 file begins, so neither the name nor the first bytes give this one
    // away; it is refused because nothing in it decodes.
    tone_files::write_text(dir / "song.mp3", "ID3 and then nothing a decoder can use");
    const std::string gone = (dir / "gone.wav").string();

    const auto resolve = [](const std::string& text) {
        return audio::resolve_sound(text, BuiltInSound::Glass, audio::check_sound_file);
    };
    const auto plays_default = [](const ResolvedSound& r) { return r.sound == Sound{BuiltInSound::Glass, ""}; };

    EXPECT_EQ(resolve(""), (ResolvedSound{{BuiltInSound::Glass, ""}, std::nullopt}));
    EXPECT_EQ(resolve("harp"), (ResolvedSound{{BuiltInSound::Harp, ""}, std::nullopt}));
    for (const char* name : {"tone.wav", "tone.flac", "tone.ogg"}) {
        const std::string path = (dir / name).string();
        EXPECT_EQ(resolve(path), (ResolvedSound{{BuiltInSound::Glass, path}, std::nullopt})) << name;
    }

    const struct {
        std::string path;
        std::string why;
    } faults[] = {
        {gone, "No such file or directory"},
        {dir.path().string(), "Is a directory"},
        {(dir / "notes.txt").string(), "not a sound file that can be played"},
        {(dir / "song.mp3").string(), "not a sound file that can be played"},
        {(dir / "silent.wav").string(), "holds no sound"},
        {"/dev/null", "not a plain file"},
    };
    for (const auto& f : faults) {
        const ResolvedSound r = resolve(f.path);
        EXPECT_TRUE(plays_default(r)) << f.path;
        // A missing reason must end the test here, since the next line dereferences it.
        ASSERT_TRUE(r.problem.has_value()) << f.path;
        EXPECT_EQ(r.problem->substr(0, f.why.size()), f.why) << f.path << ": " << *r.problem;
    }
    const ResolvedSound unknown = resolve("Harp");
    EXPECT_TRUE(plays_default(unknown));
    EXPECT_TRUE(unknown.problem.has_value());

    // Without a check a path is taken as it is: the stream that opens it finds out.
    EXPECT_EQ(audio::resolve_sound(gone, BuiltInSound::Bell), (ResolvedSound{{BuiltInSound::Bell, gone}, std::nullopt}));
}

// The folder is opened to others with 0755 while the file stays at 0600, so the refusal must come
// from the file's own mode. A folder closed to others would give the same message for another
// cause.
TEST(SoundChoice, AFileTheUserMayNotReadIsSaidSo) {
    tone_files::Folder dir;
    const std::string path = (dir / "private.wav").string();
    ASSERT_TRUE(tone_files::write(path, {}));
    ::chmod(path.c_str(), 0600);  // root's
    ::chmod(dir.path().c_str(), 0755);
    const int status = testing_support::as_nobody([&] {
        const std::optional<std::string> why = audio::check_sound_file(path);
        return why == std::optional<std::string>("Permission denied") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(SoundFile, ReadsAllChannelsAsOneAndGoesBackToItsStart) {
    tone_files::Folder dir;
    const std::string path = (dir / "stereo.flac").string();
    ASSERT_TRUE(tone_files::write(path, {.hz = 441.0, .seconds = 1.0, .rate = 44100, .channels = 2,
                                         .format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24}));
    auto opened = audio::backend::SoundFile::open(path);
    ASSERT_TRUE(std::holds_alternative<audio::backend::SoundFile>(opened));
    auto& file = std::get<audio::backend::SoundFile>(opened);
    EXPECT_EQ(file.rate(), 44100u);
    EXPECT_EQ(file.channels(), 2u);
    EXPECT_EQ(file.frames(), 44100);
    // The buffer is larger than the file, so the count shows where the sound ends. Frames are
    // counted: two channels hold 88200 samples, yet 44100 values come back, one per frame.
    std::vector<float> all(50000);
    ASSERT_EQ(file.read(all), 44100u);
    // At 44100 frames a second a 441 Hz tone repeats every 100 frames, so frame 25 lies on the
    // crest and 0.5 is expected.
    EXPECT_NEAR(all[25], 0.5f * std::sin(2.0 * M_PI * 441.0 * 25 / 44100.0), 1e-4);
    EXPECT_EQ(file.read(all), 0u);
    ASSERT_TRUE(file.rewind());
    std::vector<float> again(100);
    ASSERT_EQ(file.read(again), 100u);
    EXPECT_EQ(again[25], all[25]);
}

// --- conversion of the rate ------------------------------------------------------------------

std::vector<float> sine(double hz, double rate, std::size_t n, float amplitude = 0.5f) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
    return s;
}

// Converts in blocks of the given input sizes, in turn, to the end.
std::vector<float> convert(audio::backend::Resampler& r, const std::vector<float>& in, std::vector<std::size_t> blocks) {
    std::vector<float> out;
    std::vector<float> room(700);
    std::size_t at = 0;
    for (std::size_t k = 0;; ++k) {
        // process() may take less than it is offered, so the position moves by step.used and the
        // rest is offered again under the next block size. Once the input is used up the size is
        // 0, and further calls just draw out what the resampler still holds.
        const std::size_t size = std::min(blocks[k % blocks.size()], in.size() - at);
        const bool last = at + size >= in.size();
        const auto step = r.process(std::span(in).subspan(at, size), room, last);
        at += step.used;
        out.insert(out.end(), room.begin(), room.begin() + static_cast<std::ptrdiff_t>(step.written));
        // The end of the input is not the end of the output: a block of 44100 samples makes about
        // 48000, which pass through the 700-sample room in some 69 calls. The loop stops when the
        // last block is wholly taken and a call writes nothing.
        if (last && step.written == 0 && step.used == size) break;
    }
    return out;
}

// The level of a frequency in `n` samples, and of everything else, in dB against a full-scale sine:
// a DFT under a 4-term Blackman-Harris window, whose side lobes lie under -92 dB, with `n` chosen so
// that the frequency falls on a bin.
struct Levels {
    double at = 0.0;
    double elsewhere = 0.0;  // the loudest bin more than 200 Hz away
};

// The caller must make sure that s holds from + n samples, as no bound is checked, and that hz
// falls on a bin. If no bin matches, l.at stays at -300 and looks like silence.
Levels levels(const std::vector<float>& s, std::size_t from, std::size_t n, double rate, double hz) {
    std::vector<double> w(n), cosine(n), sine_(n);
    double window_sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n);
        w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        window_sum += w[i];
        cosine[i] = std::cos(x);
        sine_[i] = std::sin(x);
    }
    Levels l{-300.0, -300.0};
    for (std::size_t k = 1; k < n / 2; ++k) {
        double re = 0.0, im = 0.0;
        // m is k * i modulo n, kept by addition, so one tabled turn of cosine and sine serves each
        // bin. With n = 4800 and k = 100, m is back at 0 every 48 samples.
        for (std::size_t i = 0, m = 0; i < n; ++i, m = (m + k) % n) {
            re += w[i] * s[from + i] * cosine[m];
            im -= w[i] * s[from + i] * sine_[m];
        }
        // A real tone shares its strength between a positive and a negative frequency, hence the
        // factor 2; dividing by the window's sum undoes its weighting. An amplitude of 0.5 gives
        // -6.02 dB, and 1e-15 holds silence at -300 instead of minus infinity.
        const double level = 20.0 * std::log10(std::hypot(re, im) * 2.0 / window_sum + 1e-15);
        const double f = static_cast<double>(k) * rate / static_cast<double>(n);
        // Bins lie 10 Hz apart in these tests, so a single one matches. Those from 1 to 200 Hz
        // away count for neither figure, because the window spreads a tone over neighbouring bins.
        if (std::abs(f - hz) < 1.0) l.at = level;
        else if (std::abs(f - hz) > 200.0) l.elsewhere = std::max(l.elsewhere, level);
    }
    return l;
}

TEST(Resampler, KeepsTonesCleanAndTheSameInBlocksOfAnySize) {
    const std::vector<float> in = sine(1000.0, 44100.0, 44100);
    audio::backend::Resampler whole(44100, 48000);
    audio::backend::Resampler pieces(44100, 48000);
    const std::vector<float> a = convert(whole, in, {44100});
    // The uneven sizes repeat until the input ends, so block borders fall at changing places;
    // state lost between calls would show as a difference from the whole run.
    const std::vector<float> b = convert(pieces, in, {1, 513, 64, 2048, 7});
    ASSERT_NEAR(static_cast<double>(a.size()), 48000.0, 2.0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-5f) << i;

    // 1 kHz at -6 dBFS stays so; nothing else rises above -90 dB.
    const Levels l = levels(a, 8000, 4800, 48000.0, 1000.0);
    EXPECT_NEAR(l.at, -6.02, 0.1);
    EXPECT_LT(l.elsewhere, -90.0);
}

TEST(Resampler, ATonePastTheNewRatesBandIsRemovedNotFoldedBack) {
    // 23 kHz at 48 kHz does not exist at 44.1 kHz: converted, it must not come back as 21.1 kHz.
    audio::backend::Resampler down(48000, 44100);
    const std::vector<float> out = convert(down, sine(23000.0, 48000.0, 48000), {4096});
    // 4410 samples at 44100 Hz give bins of 10 Hz, so 21100 Hz falls on bin 2110. Starting at
    // sample 8000 leaves out the onset of the tone.
    const Levels l = levels(out, 8000, 4410, 44100.0, 44100.0 - 23000.0);
    EXPECT_LT(l.at, -90.0);
    // A tone well inside the band passes at its level.
    audio::backend::Resampler again(48000, 44100);
    const std::vector<float> inside = convert(again, sine(15000.0, 48000.0, 48000), {4096});
    const Levels passed = levels(inside, 8000, 4410, 44100.0, 15000.0);
    EXPECT_NEAR(passed.at, -6.02, 0.1);
    EXPECT_LT(passed.elsewhere, -90.0);
}

}  // namespace
