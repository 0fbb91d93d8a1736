/*
 * Keeps a shared list of voices that can grow while the output thread sums it into blocks. mutex_
 * guards only the list: mix copies it under the lock, renders the copy unlocked, then locks again
 * to erase what finished, so adding a voice never waits for a render. voices_came_ is signalled
 * after voices are put in and wakes a thread blocked in wait_for_voices.
 */
#include "audio/backend/mixer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace audio::backend {

Voice Mixer::create_voice() {
    auto state = std::make_shared<VoiceState>();
    {
        std::lock_guard lock(mutex_);
        voices_.push_back(state);
    }
    voices_came_.notify_all();
    return Voice(std::move(state));
}

std::vector<std::shared_ptr<VoiceState>> Mixer::take_voices() {
    std::lock_guard lock(mutex_);
    return std::exchange(voices_, {});
}

void Mixer::adopt(std::vector<std::shared_ptr<VoiceState>> voices) {
    std::erase_if(voices, [](const std::shared_ptr<VoiceState>& v) { return v->dropped.load(std::memory_order_acquire); });
    {
        std::lock_guard lock(mutex_);
        voices_.insert(voices_.end(), std::make_move_iterator(voices.begin()), std::make_move_iterator(voices.end()));
    }
    voices_came_.notify_all();
}

void Mixer::wait_for_voices(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    voices_came_.wait(lock, stop, [this] { return !voices_.empty(); });
}

bool Mixer::mix(std::span<float> out, std::uint32_t rate) {
    std::fill(out.begin(), out.end(), 0.0f);
    {
        std::lock_guard lock(mutex_);
        rendering_.assign(voices_.begin(), voices_.end());
    }
    if (rendering_.empty()) return false;
    finished_.clear();
    for (const auto& voice : rendering_) {
        if (!voice->render(out, rate)) finished_.push_back(voice.get());
    }
    // Voices are matched by pointer, not by position, because the list may have changed since it
    // was copied. rendering_ still holds a reference to each, so the raw pointers in finished_
    // stay valid here.
    if (!finished_.empty()) {
        std::lock_guard lock(mutex_);
        std::erase_if(voices_, [this](const std::shared_ptr<VoiceState>& v) {
            return std::find(finished_.begin(), finished_.end(), v.get()) != finished_.end();
        });
    }
    // Sources of released voices are freed here, on the output thread, outside the lock.
    rendering_.clear();
    return true;
}

std::size_t Mixer::voice_count() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

}  // namespace audio::backend
