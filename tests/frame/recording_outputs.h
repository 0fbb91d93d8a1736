#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/backend/mixer.h"
#include "audio/outputs.h"

namespace testing_support {

// A sound output of the test's own in place of the machine's devices: devices that open into
// mixers nobody plays, so that nothing is heard and every voice can be looked at. By default one
// device, "recording"; a test may list more and make them misbehave, and play what the open
// outputs mix as their threads would.
class RecordingOutputs final : public audio::Outputs {
public:
    // A device as the test wants it; the test changes these at any moment.
    struct Device {
        std::string name;
        std::string description;
        bool listed = true;    // it is plugged in
        bool opens = true;     // opening it succeeds
        bool takes_writes = true;  // an open output on it plays; otherwise it fails every write
        bool stalls = false;   // it takes nothing and says nothing: its output mixes no further
        std::uint32_t rate = 48000;
    };
    std::vector<Device> devices{{"recording", "Recording output"}};

    std::vector<audio::backend::Device> list() override;
    bool discards(const audio::backend::Device&) override { return false; }
    std::unique_ptr<audio::backend::Output> open(const audio::backend::Device& device,
                                                 std::shared_ptr<std::atomic<bool>> error_flag) override;

    // Outputs opened so far.
    std::size_t opened() const { return opened_; }
    // The first `length` samples (at the voice's volume) of each voice that started since the last
    // call, in the order they started; a voice shorter than that is padded with zeros. What is
    // taken is gone from the voice, as if it had been played.
    std::vector<std::vector<float>> new_sounds(std::size_t length = 4800);

    // The next `frames` at 48 kHz of what every open output plays, as its output thread would:
    // mixed at the device's rate and heard, summed, at 48 kHz. An output on a device that fails
    // its writes or has gone mixes but is not heard, and raises its error flag; one on a stalled
    // device mixes nothing, and raises its flag once the stall has lasted the output loop's limit.
    std::vector<float> play(std::size_t frames);

    // One output: its mixer, its device and what became of its writes.
    struct Line;

private:
    std::vector<std::shared_ptr<Line>> lines_;
    std::size_t opened_ = 0;
    std::vector<std::shared_ptr<audio::backend::VoiceState>> seen_;
};

}  // namespace testing_support
