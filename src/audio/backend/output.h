#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/mixer.h"

namespace audio::backend {

// An open sound output: a mixer whose sum goes somewhere, once started. The program's outputs play
// on ALSA devices (AlsaOutput); tests make their own.
class Output {
public:
    virtual ~Output() = default;
    // Starts playing what the mixer holds.
    virtual void start() = 0;
    // Stops at once and hands over the voices it was mixing, each where it stands in its queue.
    virtual std::vector<std::shared_ptr<VoiceState>> close() = 0;
    virtual Mixer& mixer() = 0;
    // The sample rate it plays at, which the mixer's voices are converted to.
    virtual std::uint32_t rate() const { return 48000; }
    virtual const Mixer& mixer() const = 0;
    // Why the device would not play: its stream failed in a way it could not be brought back from
    // (a device that takes no more writes). None while it plays, or has only had passing errors.
    virtual std::optional<std::string> unplayable() const { return std::nullopt; }
};

}  // namespace audio::backend
