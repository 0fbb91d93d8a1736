#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <vector>

#include "audio/backend/voice.h"

namespace audio::backend {

// Adds up any number of voices. Voices are created on the GUI thread and rendered on the output
// thread; finished voices (dropped, or detached and played out) are released by the mixer.
class Mixer {
public:
    Voice create_voice();

    // Hands every voice over, for the mixer of another output, each where it stands in its queue.
    // Only once the output thread no longer mixes (its output is closed).
    std::vector<std::shared_ptr<VoiceState>> take_voices();
    // Mixes voices handed over from another mixer (dropped ones are left out); their handles keep
    // working.
    void adopt(std::vector<std::shared_ptr<VoiceState>> voices);

    // Output thread: overwrites `out` with the sum of all voices at `rate`. False when there was
    // no voice to mix: `out` is silence.
    bool mix(std::span<float> out, std::uint32_t rate);
    // Output thread: blocks until the mixer holds a voice, or until `stop` is asked.
    void wait_for_voices(std::stop_token stop);

    // Voices the mixer still holds.
    std::size_t voice_count() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable_any voices_came_;
    std::vector<std::shared_ptr<VoiceState>> voices_;  // guarded by mutex_

    // Output thread only: the voices of the current block, and those that finished in it.
    std::vector<std::shared_ptr<VoiceState>> rendering_;
    std::vector<VoiceState*> finished_;
};

}  // namespace audio::backend
