/*
 * Opens a user's sound file through libsndfile and hands it out as mono floats. SoundFile::open
 * passes through three gates: open_plain_file checks the path and file type, sf_open_fd recognises
 * the format, and the header's values are then held against limits; a refusal at any of them
 * becomes a SoundProblem. read fills the caller's span block by block and averages the channels,
 * while rewind takes the same handle back to its first frame. sound_file_problem runs the same
 * open and keeps only the refusal.
 */
#include "audio/backend/sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace audio::backend {

namespace {

// Frames of the file's own read per call of libsndfile.
constexpr std::size_t kBlockFrames = 2048;
// Channels and rates beyond these are taken for a broken header.
constexpr int kMaxChannels = 64;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;

SoundProblem system_reason(int error) {
    // ENODEV and ENXIO count as missing along with an absent path, so a device that has gone reads
    // as Missing; other errors, such as EACCES, become Unreadable.
    const bool missing = error == ENOENT || error == ENOTDIR || error == ENODEV || error == ENXIO;
    return {missing ? SoundProblem::Kind::Missing : SoundProblem::Kind::Unreadable, std::strerror(error)};
}

SoundProblem not_audio(std::string_view detail) {
    return {SoundProblem::Kind::NotAudio, "not a sound file that can be played (" + std::string(detail) + ")"};
}

// libsndfile's sentence without its full stop.
SoundProblem library_reason(const char* text) {
    std::string_view reason = text != nullptr ? text : "";
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.remove_suffix(1);
    return not_audio(reason);
}

// A descriptor of the file for reading, or why there is none. Opened without waiting, so that a
// named pipe does not block, and only a plain file is kept.
std::variant<int, SoundProblem> open_plain_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return system_reason(errno);
    // Zeroed, so that S_ISDIR below is false when fstat fails and the result is then "not a plain
    // file".
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        ::close(fd);
        // EISDIR is not among the missing errors, so a directory comes out as Unreadable with the
        // system's own words.
        if (directory) return system_reason(EISDIR);
        return SoundProblem{SoundProblem::Kind::Unreadable, "not a plain file"};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

void SoundFile::Close::operator()(SNDFILE* file) const { sf_close(file); }

// Takes ownership of the file and expects a channel count within open's limits, since the block
// buffer is sized from it.
SoundFile::SoundFile(SNDFILE* file, std::uint32_t rate, std::uint32_t channels, std::int64_t frames)
    : file_(file), rate_(rate), channels_(channels), frames_(frames),
      interleaved_(std::make_unique<float[]>(kBlockFrames * channels)) {}

SoundFile::~SoundFile() = default;

std::variant<SoundFile, SoundProblem> SoundFile::open(const std::string& path) {
    std::variant<int, SoundProblem> fd = open_plain_file(path);
    if (auto* why = std::get_if<SoundProblem>(&fd)) return std::move(*why);
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(std::get<int>(fd), SFM_READ, &info, SF_TRUE);
    if (file == nullptr) return library_reason(sf_strerror(nullptr));
    // From here an early return closes the file, and with it the descriptor, because SF_TRUE
    // handed that to libsndfile.
    std::unique_ptr<SNDFILE, Close> owned(file);
    if (info.channels <= 0 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
        info.samplerate > kMaxRate) {
        return not_audio("its header is broken");
    }
    if (info.frames <= 0) return SoundProblem{SoundProblem::Kind::NotAudio, "holds no sound"};
    // Integer files come as floats in -1..1, whatever their width.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    return SoundFile(owned.release(), static_cast<std::uint32_t>(info.samplerate),
                     static_cast<std::uint32_t>(info.channels), info.frames);
}

std::size_t SoundFile::read(std::span<float> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // Keeps a block of several channels within interleaved_, which holds kBlockFrames frames;
        // a request for 5000 frames goes as 2048, 2048 and 904.
        const std::size_t want = std::min(out.size() - done, kBlockFrames);
        if (channels_ == 1) {
            const sf_count_t got = sf_readf_float(file_.get(), out.data() + done, static_cast<sf_count_t>(want));
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
            continue;
        }
        const sf_count_t got = sf_readf_float(file_.get(), interleaved_.get(), static_cast<sf_count_t>(want));
        if (got <= 0) break;
        // Dividing by the channel count keeps the mix within -1..1 when the channels are: stereo
        // 0.5 and 1.0 give 0.75.
        const float scale = 1.0f / static_cast<float>(channels_);
        for (sf_count_t f = 0; f < got; ++f) {
            float sum = 0.0f;
            const float* frame = interleaved_.get() + static_cast<std::size_t>(f) * channels_;
            for (std::uint32_t c = 0; c < channels_; ++c) sum += frame[c];
            out[done + static_cast<std::size_t>(f)] = sum * scale;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool SoundFile::rewind() { return sf_seek(file_.get(), 0, SEEK_SET) == 0; }

std::optional<SoundProblem> sound_file_problem(const std::string& path) {
    std::variant<SoundFile, SoundProblem> opened = SoundFile::open(path);
    if (auto* why = std::get_if<SoundProblem>(&opened)) return std::move(*why);
    return std::nullopt;
}

}  // namespace audio::backend
