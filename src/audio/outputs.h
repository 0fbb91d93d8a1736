#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "audio/backend/device_list.h"
#include "audio/backend/output.h"
#include "diagnostics/failure_log.h"

namespace audio {

// The sound outputs Audio may play on: which devices there are, and opening one. The program plays
// on the system's ALSA devices (alsa_outputs); tests pass in outputs of their own, so that no test
// opens a device it did not set up.
class Outputs {
public:
    virtual ~Outputs() = default;
    // The devices, in the order the choice of an output examines them.
    virtual std::vector<backend::Device> list() = 0;
    // Whether the device only throws away what it is given (passed over when choosing).
    virtual bool discards(const backend::Device& device) = 0;
    // Opens the device for playback, not started; null when it does not open. A stream error of the
    // output raises `error_flag`.
    virtual std::unique_ptr<backend::Output> open(const backend::Device& device,
                                                  std::shared_ptr<std::atomic<bool>> error_flag) = 0;
};

// The system's ALSA playback devices. A device that does not open, or that opens and then takes
// no more writes, is told to `failures` (with ALSA's reason); without a log of the caller's, to
// standard error.
std::unique_ptr<Outputs> alsa_outputs();
std::unique_ptr<Outputs> alsa_outputs(diagnostics::FailureLog& failures);

}  // namespace audio
