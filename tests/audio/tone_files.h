#pragma once

// Sound files for the tests, written where the test runs: a sine tone in a format libsndfile
// writes (WAV, FLAC, Ogg Vorbis), and files that are not sound at all.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tone_files {

struct Tone {
    double hz = 660.0;
    double seconds = 0.5;
    std::uint32_t rate = 44100;
    int channels = 2;
    float amplitude = 0.5f;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

// Writes the tone, the same in every channel; false when libsndfile cannot write that format.
inline bool write(const std::filesystem::path& path, const Tone& tone) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(tone.rate);
    info.channels = tone.channels;
    info.format = tone.format;
    if (!sf_format_check(&info)) return false;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const auto frames = static_cast<std::size_t>(tone.seconds * tone.rate);
    std::vector<float> block(frames * static_cast<std::size_t>(tone.channels));
    for (std::size_t f = 0; f < frames; ++f) {
        const float s = tone.amplitude * static_cast<float>(std::sin(2.0 * M_PI * tone.hz * static_cast<double>(f) / tone.rate));
        for (int c = 0; c < tone.channels; ++c) block[f * static_cast<std::size_t>(tone.channels) + static_cast<std::size_t>(c)] = s;
    }
    const bool ok = sf_writef_float(file, block.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
    return sf_close(file) == 0 && ok;
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder for one test's files, removed with it.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-sounds-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tone_files
