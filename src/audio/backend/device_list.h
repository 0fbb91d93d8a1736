#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace audio::backend {

// Which way a PCM device carries sound.
enum class Direction : std::uint8_t { Playback, Capture, Both };

// One ALSA PCM device as the audio layer lists it.
struct Device {
    std::string name;                        // the ALSA device name, e.g. "default" or "hw:CARD=0,DEV=3"
    std::optional<std::string> description;  // possibly several lines
    Direction direction = Direction::Both;

    bool operator==(const Device&) const = default;
};

// One entry of ALSA's PCM name hints, as returned (each value may be missing).
struct NameHint {
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<std::string> ioid;
};

// One PCM device of a sound card.
struct CardPcm {
    int device = 0;
    std::optional<std::string> name;
    bool playback = false;
    bool capture = false;
};

// One sound card with its PCM devices, in device-number order.
struct Card {
    int number = 0;
    std::optional<std::string> name;
    std::vector<CardPcm> pcms;
};

// The device list in the order the output choice examines it: every named hint as ALSA returns
// them, then for every card (in card-number order) and every PCM on it the "hw:CARD=n,DEV=m" and
// "plughw:CARD=n,DEV=m" names that are not already listed.
std::vector<Device> build_device_list(const std::vector<NameHint>& hints, const std::vector<Card>& cards);

// The hints and cards of the running system, read from ALSA. Failures give empty lists.
std::vector<NameHint> read_name_hints();
std::vector<Card> read_cards();

// build_device_list over the running system.
std::vector<Device> list_devices();

bool is_output(const Device& device);

// Whether the PCM of this name only throws away what it is given: its definition in ALSA's
// configuration, followed through aliases, is of type "null". Reads the configuration only; opens
// nothing. A name the configuration does not define is not taken to discard.
bool discards_samples(const std::string& pcm_name);
inline bool device_discards(const Device& device) { return discards_samples(device.name); }

// The first line of the description, if there is a description.
std::optional<std::string> description_first_line(const Device& device);

// The name shown for a device: the first line of its description, else its device name.
std::string display_name(const Device& device);

}  // namespace audio::backend
