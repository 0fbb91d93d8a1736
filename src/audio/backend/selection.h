#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/backend/device_list.h"

namespace audio::backend {

// The first device of the list that qualifies as an output. ALSA classifies no device, so every
// output scores the same and list order decides.
std::optional<Device> pick_first_output(const std::vector<Device>& devices);

// The best output device of the running system, or none.
std::optional<Device> pick_best();

// The identity of a device: "alsa:" + device name + "|" + first description line (empty when
// there is no description). Two devices are the same output only if their keys are equal.
std::string device_key(const Device& device);

}  // namespace audio::backend
