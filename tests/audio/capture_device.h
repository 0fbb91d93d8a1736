#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The tests' own ALSA playback device: a file PCM listed before the system's devices, so that
// everything the program plays lands in a file as raw 32-bit float stereo frames at 48 kHz.
class CaptureDevice {
public:
    // Points ALSA at a fresh configuration whose capture PCM writes to `file_name` in a temporary
    // directory of the test. Must run before the test's first ALSA call.
    explicit CaptureDevice(const std::string& file_name, const std::string& description = "Vesperly capture");
    ~CaptureDevice();

    // Rewrites the configuration: the same device name with another description and file.
    void reconfigure(const std::string& file_name, const std::string& description);

    std::filesystem::path path(const std::string& file_name) const { return dir_ / file_name; }

    // The left channel of a capture file; fails the test if the two channels differ.
    std::vector<float> read_left(const std::string& file_name) const;

private:
    std::filesystem::path dir_;
};
