#include "capture_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

CaptureDevice::CaptureDevice(const std::string& file_name, const std::string& description) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesperly-audio-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    dir_ = pattern;
    reconfigure(file_name, description);
    setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
}

CaptureDevice::~CaptureDevice() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void CaptureDevice::reconfigure(const std::string& file_name, const std::string& description) {
    std::ifstream in(VESPERLY_TEST_DATA "/capture.conf");
    std::stringstream text;
    text << in.rdbuf();
    std::string conf = replace_all(text.str(), "@FILE@", path(file_name).string());
    conf = replace_all(conf, "@DESCRIPTION@", description);
    // ALSA notices a changed configuration by the file's identity and its mtime in whole seconds,
    // so write a new file and move it into place.
    const std::filesystem::path fresh = dir_ / "asound.conf.new";
    std::ofstream(fresh) << conf;
    std::filesystem::rename(fresh, dir_ / "asound.conf");
}

std::vector<float> CaptureDevice::read_left(const std::string& file_name) const {
    std::ifstream in(path(file_name), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t frames = bytes.size() / (2 * sizeof(float));
    std::vector<float> left(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float l = 0.0f, r = 0.0f;
        std::memcpy(&l, bytes.data() + i * 8, 4);
        std::memcpy(&r, bytes.data() + i * 8 + 4, 4);
        left[i] = l;
        if (l != r) {
            ADD_FAILURE() << "channels differ at frame " << i;
            break;
        }
    }
    return left;
}
