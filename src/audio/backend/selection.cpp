#include "audio/backend/selection.h"

namespace audio::backend {

namespace {

// The score the audio layer gives an unclassified device; ALSA reports no device kind or
// connection type, so this is every device's score.
constexpr int kUnclassifiedScore = 8;

int score(const Device&) { return kUnclassifiedScore; }

}  // namespace

std::optional<Device> pick_first_output(const std::vector<Device>& devices) {
    std::optional<Device> best;
    int best_score = 0;
    for (const Device& device : devices) {
        if (!is_output(device)) continue;
        const int s = score(device);
        if (!best || s > best_score) {
            best = device;
            best_score = s;
        }
    }
    return best;
}

std::optional<Device> pick_best() { return pick_first_output(list_devices()); }

std::string device_key(const Device& device) {
    return "alsa:" + device.name + "|" + description_first_line(device).value_or("");
}

}  // namespace audio::backend
