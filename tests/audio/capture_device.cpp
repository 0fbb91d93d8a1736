/*
 * Builds an ALSA configuration from the template capture.conf and reads back what the device
 * wrote. The constructor makes a temporary directory, writes the configuration there and points
 * ALSA at it; reconfigure can replace it later. Captures live in the same directory, which the
 * destructor removes, so read them while the object exists.
 */
#include "capture_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Matched literally against the template, so that Ahead::System can take this line out and put it
// first.
constexpr const char* kSystemConfig = "</usr/share/alsa/alsa.conf>";

// A "type hw" device with a hint, so that ALSA lists it as an output, on card 31, which no
// machine of ours has: listed, but it never opens.
constexpr const char* kMissingCard = R"(pcm.vesperly_missing {
    type hw
    card 31
    hint { show on description "Vesperly missing card|IOIDOutput" }
}
)";

// Shares its name and description with kMissingCard, so the device key stays the same when the
// card returns.
constexpr const char* kReturnedCard = R"(pcm.vesperly_missing {
    type file
    slave.pcm "null"
    file "@DIR@/returned.raw"
    format "raw"
    hint { show on description "Vesperly missing card|IOIDOutput" }
}
)";

// ALSA's linear plugin converts between integer formats only, so float samples are refused here.
constexpr const char* kIntegerInput = R"(pcm.vesperly_integer {
    type linear
    slave { pcm "vesperly_capture" format S32_LE }
    hint { show on description "Vesperly integer capture|IOIDOutput" }
}
)";

constexpr const char* kFullDisk = R"(pcm.vesperly_full {
    type file
    slave.pcm "null"
    file "/dev/full"
    format "raw"
    hint { show on description "Vesperly full disk|IOIDOutput" }
}
)";

// The search resumes after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A file that cannot be opened gives an empty vector.
std::vector<char> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The left samples of interleaved stereo frames of 4-byte samples; fails the test if the channels differ.
template <typename Sample>
std::vector<Sample> left_channel(const std::vector<char>& bytes) {
    static_assert(sizeof(Sample) == 4);
    // An incomplete last frame is dropped: 20 bytes give 2 frames.
    const std::size_t frames = bytes.size() / 8;
    std::vector<Sample> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        Sample l{}, r{};
        std::memcpy(&l, bytes.data() + i * 8, 4);
        std::memcpy(&r, bytes.data() + i * 8 + 4, 4);
        left[i] = l;
        if (l != r) {
            ADD_FAILURE() << "channels differ at frame " << i;
            // One failure is enough; the samples after this frame stay zero.
            break;
        }
    }
    return left;
}

}  // namespace

CaptureDevice::CaptureDevice(const std::string& file_name, const std::string& description, Ahead ahead) {
    // mkdtemp writes the final name over the X's in place, so `pattern` holds the path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-audio-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    dir_ = pattern;
    reconfigure(file_name, description, ahead);
    setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
}

CaptureDevice::~CaptureDevice() {
    // The overload with an error code reports a failed removal without throwing, as a destructor
    // must not.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void CaptureDevice::reconfigure(const std::string& file_name, const std::string& description, Ahead ahead) {
    std::ifstream in(VESPERLY_TEST_DATA "/capture.conf");
    std::stringstream text;
    text << in.rdbuf();
    std::string conf = text.str();
    switch (ahead) {
        case Ahead::Nothing: break;
        case Ahead::System: conf = kSystemConfig + std::string("\n") + replace_all(conf, kSystemConfig, ""); break;
        case Ahead::MissingCard: conf = kMissingCard + conf; break;
        case Ahead::ReturnedCard: conf = kReturnedCard + conf; break;
        case Ahead::IntegerInput: conf = kIntegerInput + conf; break;
        case Ahead::FullDisk: conf = kFullDisk + conf; break;
    }
    // Filled in after the extra device is put in front, because kReturnedCard contains @DIR@ as
    // well.
    conf = replace_all(conf, "@FILE@", path(file_name).string());
    conf = replace_all(conf, "@DESCRIPTION@", description);
    conf = replace_all(conf, "@DIR@", dir_.string());
    // ALSA notices a changed configuration by the file's identity and its mtime in whole seconds,
    // so write a new file and move it into place.
    const std::filesystem::path fresh = dir_ / "asound.conf.new";
    // The unnamed stream is closed at the end of this statement, so the file is fully written
    // before the rename.
    std::ofstream(fresh) << conf;
    std::filesystem::rename(fresh, dir_ / "asound.conf");
}

std::vector<float> CaptureDevice::read_left(const std::string& file_name) const {
    return left_channel<float>(read_bytes(path(file_name)));
}

std::vector<std::int32_t> CaptureDevice::read_left_s32(const std::string& file_name) const {
    return left_channel<std::int32_t>(read_bytes(path(file_name)));
}
