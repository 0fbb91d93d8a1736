/*
 * Decides which listed device to play on, either by score alone or by trying to open candidates in
 * list order. Both ways pass over devices that are no outputs or that discard their sound.
 * open_first also consults FailedDevices and updates it after each attempt, with times the caller
 * supplies, so `now` must come from one clock counting in seconds.
 */
#include "audio/backend/selection.h"

#include <algorithm>

namespace audio::backend {

namespace {

// The score the audio layer gives an unclassified device; ALSA reports no device kind or
// connection type, so this is every device's score.
constexpr int kUnclassifiedScore = 8;

int score(const Device&) { return kUnclassifiedScore; }

}  // namespace

std::optional<Device> pick_first_output(const std::vector<Device>& devices, const DiscardTest& discards) {
    std::optional<Device> best;
    int best_score = 0;
    for (const Device& device : devices) {
        if (!is_output(device)) continue;
        const int s = score(device);
        // Only a strictly higher score replaces the current best, so a tie keeps the earlier
        // device, and the discard test is spared for devices that cannot win.
        if (best && s <= best_score) continue;
        if (discards(device)) continue;
        best = device;
        best_score = s;
    }
    return best;
}

std::optional<Device> pick_best() { return pick_first_output(list_devices(), device_discards); }

std::string device_key(const Device& device) {
    return "alsa:" + device.name + "|" + description_first_line(device).value_or("");
}

bool lists_output(const std::vector<Device>& devices, const std::string& key) {
    return std::any_of(devices.begin(), devices.end(),
                       [&key](const Device& d) { return is_output(d) && device_key(d) == key; });
}

bool FailedDevices::may_try(const std::string& key, double now) const {
    const auto it = failed_at_.find(key);
    // A key without a recorded failure may be tried at once; one that failed at 10.0 may be tried
    // again from 13.0.
    return it == failed_at_.end() || now - it->second >= kRetrySpacing;
}

void FailedDevices::failed(const std::string& key, double now) { failed_at_[key] = now; }

void FailedDevices::opened(const std::string& key) { failed_at_.erase(key); }

std::optional<Device> open_first(const std::vector<Device>& devices, const DiscardTest& discards,
                                 const std::function<bool(const Device&)>& try_open, FailedDevices& failed,
                                 double now, const std::optional<std::string>& ahead_of) {
    for (const Device& device : devices) {
        if (!is_output(device)) continue;
        const std::string key = device_key(device);
        // The device with this key is itself not offered; if the key is not reached, the whole
        // list is.
        if (ahead_of && key == *ahead_of) break;
        if (!failed.may_try(key, now) || discards(device)) continue;
        if (try_open(device)) {
            failed.opened(key);
            return device;
        }
        failed.failed(key, now);
    }
    return std::nullopt;
}

}  // namespace audio::backend
