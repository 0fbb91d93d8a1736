#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "audio/backend/mixer.h"
#include "audio/outputs.h"

namespace testing_support {

// A sound output of the test's own in place of the machine's devices: one device that opens into
// a mixer nobody plays, so that nothing is heard and every voice can be looked at.
class RecordingOutputs final : public audio::Outputs {
public:
    std::vector<audio::backend::Device> list() override;
    bool discards(const audio::backend::Device&) override { return false; }
    std::unique_ptr<audio::backend::Output> open(const audio::backend::Device& device,
                                                 std::shared_ptr<std::atomic<bool>> error_flag) override;

    // Outputs opened so far.
    std::size_t opened() const { return mixers_.size(); }
    // The first `length` samples (at the voice's volume) of each voice that started since the last
    // call, in the order they started; a voice shorter than that is padded with zeros. What is
    // taken is gone from the voice, as if it had been played.
    std::vector<std::vector<float>> new_sounds(std::size_t length = 4800);

private:
    std::vector<std::shared_ptr<audio::backend::Mixer>> mixers_;
    std::vector<std::shared_ptr<audio::backend::VoiceState>> seen_;
};

}  // namespace testing_support
