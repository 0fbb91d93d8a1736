#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The tests' own ALSA playback device: a file PCM, so that everything the program plays lands in a
// file as raw 32-bit float stereo frames at 48 kHz.
class CaptureDevice {
public:
    // What the configuration lists ahead of the capture device.
    enum class Ahead {
        Nothing,       // the capture device first, the system's devices after it
        System,        // the system's configuration read first, as on every user's machine: ALSA's
                       // "null", which discards everything, leads the list
        MissingCard,   // "vesperly_missing", a hardware device on a card that is not there
        ReturnedCard,  // the same name and description back again, now capturing to returned.raw
        IntegerInput,  // "vesperly_integer", which takes integer samples only and passes them on to
                       // the capture device as signed 32-bit
        FullDisk,      // "vesperly_full", which opens and then fails every write: ALSA's file
                       // plugin writing to /dev/full
    };

    // Points ALSA at a fresh configuration whose capture PCM writes to `file_name` in a temporary
    // directory of the test. Must run before the test's first ALSA call.
    explicit CaptureDevice(const std::string& file_name, const std::string& description = "Vesperly capture",
                           Ahead ahead = Ahead::Nothing);
    ~CaptureDevice();

    // Rewrites the configuration: the same device name with another description, file and company.
    void reconfigure(const std::string& file_name, const std::string& description, Ahead ahead = Ahead::Nothing);

    std::filesystem::path path(const std::string& file_name) const { return dir_ / file_name; }

    // The left channel of a capture file; fails the test if the two channels differ.
    std::vector<float> read_left(const std::string& file_name) const;
    // The same for a file of signed 32-bit frames.
    std::vector<std::int32_t> read_left_s32(const std::string& file_name) const;

private:
    std::filesystem::path dir_;
};
