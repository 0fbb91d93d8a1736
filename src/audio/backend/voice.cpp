/*
 * Plays a voice's queued sources one after another into a mix, resampling by linear interpolation
 * where rates differ. Samples go from the queue through refill into chunk_, and next_input hands
 * them singly to render, which adds them to what `out` already holds. The Voice handle shares the
 * VoiceState with the mixer: the queue is guarded by mutex_, while volume, detached and dropped
 * are atomics that render reads without locking.
 */
#include "audio/backend/voice.h"

#include <algorithm>

namespace audio::backend {

namespace {
// Input frames decoded per refill of a voice; about 10 ms at 48 kHz.
constexpr std::size_t kChunkFrames = 512;
}  // namespace

void VoiceState::append(std::unique_ptr<Source> source, std::uint32_t fade_in_frames) {
    if (!source) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(Queued{std::move(source), fade_in_frames, 0});
    // The count is published apart from the queue so that queued() can answer without taking the
    // mutex.
    queued_.store(queue_.size(), std::memory_order_release);
}

void VoiceState::refill() {
    chunk_.resize(kChunkFrames);
    chunk_pos_ = 0;
    std::size_t filled = 0;
    std::lock_guard lock(mutex_);
    while (filled < kChunkFrames && !queue_.empty()) {
        Queued& q = queue_.front();
        const std::uint32_t rate = q.source->sample_rate();
        // The source of another rate stays at the front and opens the next chunk.
        if (filled > 0 && rate != chunk_rate_) break;  // a chunk holds one rate only
        chunk_rate_ = rate;
        const std::span<float> room(chunk_.data() + filled, kChunkFrames - filled);
        const std::size_t got = q.source->read(room);
        // Counting from q.played carries the fade across chunks: with a fade of 1000 frames, a
        // second chunk starting at frame 512 begins at gain 0.512.
        for (std::size_t i = 0; i < got && q.played + i < q.fade_in_frames; ++i) {
            room[i] *= static_cast<float>(q.played + i) / static_cast<float>(q.fade_in_frames);
        }
        q.played += got;
        filled += got;
        // A source that ends exactly at the chunk's edge stays queued until its next read returns
        // 0.
        if (got < room.size()) {
            queue_.pop_front();
            queued_.store(queue_.size(), std::memory_order_release);
        }
    }
    chunk_.resize(filled);
}

bool VoiceState::next_input(float& sample, std::uint32_t& rate) {
    if (chunk_pos_ >= chunk_.size()) {
        refill();
        if (chunk_.empty()) return false;
    }
    sample = chunk_[chunk_pos_++];
    rate = chunk_rate_;
    return true;
}

bool VoiceState::render(std::span<float> out, std::uint32_t out_rate) {
    if (dropped.load(std::memory_order_acquire)) return false;
    const float gain = volume.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!primed_) {
            float in = 0.0f;
            std::uint32_t rate = 0;
            // An empty queue ends only a detached voice; a held one stays with the mixer, adding
            // nothing more to this block, and can be given new sources.
            if (!next_input(in, rate)) return !detached.load(std::memory_order_acquire);
            if (rate == out_rate) {
                // Same rate as the output: the samples pass unchanged.
                out[i] += in * gain;
                continue;
            }
            // Start linear interpolation between this sample and the next.
            primed_ = true;
            prev_ = in;
            phase_ = 0.0;
            ending_ = !next_input(next_, rate);
            if (ending_) next_ = 0.0f;
        }
        out[i] += (prev_ + (next_ - prev_) * static_cast<float>(phase_)) * gain;
        // The phase counts input samples: 24000 into 48000 advances it by 0.5, so each input step
        // spans two outputs, while 96000 advances it by 2 and the loop below consumes two inputs.
        phase_ += static_cast<double>(chunk_rate_) / static_cast<double>(out_rate);
        while (primed_ && phase_ >= 1.0) {
            phase_ -= 1.0;
            prev_ = next_;
            // The last sample has now faded towards the zero in next_; clearing primed_ makes the
            // next output sample look at the queue afresh.
            if (ending_) {
                primed_ = false;
                break;
            }
            std::uint32_t rate = 0;
            ending_ = !next_input(next_, rate);
            if (ending_) next_ = 0.0f;
        }
    }
    return true;
}

Voice& Voice::operator=(Voice&& other) noexcept {
    if (this != &other) {
        // The voice held so far must be stopped before its state is replaced, or it would play on
        // without a handle.
        drop();
        state_ = std::move(other.state_);
    }
    return *this;
}

Voice::~Voice() { drop(); }

void Voice::drop() {
    if (state_ && !state_->detached.load(std::memory_order_relaxed)) {
        state_->dropped.store(true, std::memory_order_release);
    }
    state_.reset();
}

void Voice::append(std::unique_ptr<Source> source, std::uint32_t fade_in_frames) {
    if (state_) state_->append(std::move(source), fade_in_frames);
}

void Voice::set_volume(float volume) {
    if (state_) state_->volume.store(volume, std::memory_order_relaxed);
}

float Voice::volume() const { return state_ ? state_->volume.load(std::memory_order_relaxed) : 0.0f; }

std::size_t Voice::len() const { return state_ ? state_->queued() : 0; }

void Voice::detach() && {
    if (state_) state_->detached.store(true, std::memory_order_release);
    // Letting go of the state here keeps the destructor's drop() from stopping the voice.
    state_.reset();
}

}  // namespace audio::backend
