#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

typedef struct sf_private_tag SNDFILE;

namespace audio::backend {

// Why a file cannot be played: the kind, for the editor to show, and the words for a line on
// standard error ("No such file or directory", "not a sound file that can be played (…)").
struct SoundProblem {
    enum class Kind : std::uint8_t {
        Missing,     // not there (a drive unplugged, a file moved)
        Unreadable,  // there, but the user may not read it, or it is not a plain file
        NotAudio,    // read, but not a sound file the decoder knows, or one without sound
    };
    Kind kind = Kind::Missing;
    std::string why;

    bool operator==(const SoundProblem&) const = default;
};

// A sound file the user chose, open for reading with libsndfile (WAV, FLAC, Ogg Vorbis and Opus,
// MP3 and the rest it knows), read a block at a time, its channels averaged to one. Opening and
// reading touch the disk: never on the GUI thread or the output thread.
class SoundFile {
public:
    // Opens the file, or says why it cannot be played: it is not there, may not be read, is not a
    // plain file, is not a sound file, or holds no sound.
    static std::variant<SoundFile, SoundProblem> open(const std::string& path);

    SoundFile(SoundFile&&) noexcept = default;
    SoundFile& operator=(SoundFile&&) noexcept = default;
    ~SoundFile();

    std::uint32_t rate() const { return rate_; }
    std::uint32_t channels() const { return channels_; }
    // Frames in the file, as its header says.
    std::int64_t frames() const { return frames_; }

    // Reads up to out.size() mono frames; fewer at the end of the file, 0 there or on a read error.
    std::size_t read(std::span<float> out);
    // Back to the first frame; false when the file can no longer be read (a drive unplugged).
    bool rewind();

private:
    struct Close {
        void operator()(SNDFILE* file) const;
    };
    SoundFile(SNDFILE* file, std::uint32_t rate, std::uint32_t channels, std::int64_t frames);

    std::unique_ptr<SNDFILE, Close> file_;
    std::uint32_t rate_;
    std::uint32_t channels_;
    std::int64_t frames_;
    std::unique_ptr<float[]> interleaved_;  // a block of the file's own frames
};

// Why the file cannot be played, or nothing when it can (it is opened and closed again).
std::optional<SoundProblem> sound_file_problem(const std::string& path);

}  // namespace audio::backend
