#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/device_list.h"

namespace audio::backend {

// Tells whether a device only throws away what it is given (ALSA's "null" and its kind).
using DiscardTest = std::function<bool(const Device&)>;

// The first device of the list that qualifies as an output and does not discard. ALSA classifies
// no device, so every output scores the same and list order decides.
std::optional<Device> pick_first_output(const std::vector<Device>& devices, const DiscardTest& discards);

// The best output device of the running system, or none.
std::optional<Device> pick_best();

// The identity of a device: "alsa:" + device name + "|" + first description line (empty when
// there is no description). Two devices are the same output only if their keys are equal.
std::string device_key(const Device& device);

// Whether the list holds an output with this key.
bool lists_output(const std::vector<Device>& devices, const std::string& key);

// Devices that failed to open, by key, with the time of the failure: each is passed over until a
// few seconds have gone by, so that a device that is listed but cannot be opened costs one attempt
// now and then rather than one at every request for sound.
class FailedDevices {
public:
    static constexpr double kRetrySpacing = 3.0;  // seconds

    bool may_try(const std::string& key, double now) const;
    void failed(const std::string& key, double now);
    void opened(const std::string& key);

private:
    std::map<std::string, double> failed_at_;
};

// Offers the devices that may play to `try_open`, in list order, until one opens, and returns it.
// Passed over: devices that do not qualify as outputs, that discard, or that failed a moment ago;
// a device that does not open is remembered in `failed`. With `ahead_of`, only the devices listed
// before the output of that key are offered.
std::optional<Device> open_first(const std::vector<Device>& devices, const DiscardTest& discards,
                                 const std::function<bool(const Device&)>& try_open, FailedDevices& failed,
                                 double now, const std::optional<std::string>& ahead_of = std::nullopt);

}  // namespace audio::backend
