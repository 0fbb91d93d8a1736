#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "audio/backend/source.h"

namespace audio::backend {

// The shared state of one voice: a queue of sources played one after another at the voice's
// volume. The handle (Voice) lives on the GUI thread, the mixer renders it on the output thread.
class VoiceState {
public:
    void append(std::unique_ptr<Source> source, std::uint32_t fade_in_frames);
    std::size_t queued() const { return queued_.load(std::memory_order_acquire); }

    std::atomic<float> volume{1.0f};
    std::atomic<bool> detached{false};
    std::atomic<bool> dropped{false};

    // Stops the voice at once, held or detached.
    void drop() { dropped.store(true, std::memory_order_release); }

    // A handle still holds the voice (it is neither detached nor dropped).
    bool held() const {
        return !detached.load(std::memory_order_acquire) && !dropped.load(std::memory_order_acquire);
    }

    // Output thread: adds this voice's next out.size() samples, resampled to `out_rate`, into
    // `out`. Returns false once the voice is over (dropped, or detached with nothing left to play).
    bool render(std::span<float> out, std::uint32_t out_rate);

private:
    struct Queued {
        std::unique_ptr<Source> source;
        std::uint32_t fade_in_frames = 0;  // linear ramp from gain 0 to 1 over this many source frames
        std::size_t played = 0;
    };

    // Takes the next input sample from the queue, or false when the queue is empty.
    bool next_input(float& sample, std::uint32_t& rate);
    void refill();

    std::mutex mutex_;
    std::deque<Queued> queue_;  // guarded by mutex_
    std::atomic<std::size_t> queued_{0};

    // Output thread only: decoded input waiting to be resampled, and the interpolation state.
    std::vector<float> chunk_;
    std::size_t chunk_pos_ = 0;
    std::uint32_t chunk_rate_ = 48000;
    bool primed_ = false;  // interpolating between prev_ and next_
    bool ending_ = false;  // next_ is past the end of the queue
    float prev_ = 0.0f;
    float next_ = 0.0f;
    double phase_ = 0.0;
};

// A handle on a voice. Dropping a handle that is not detached stops the voice at once.
class Voice {
public:
    explicit Voice(std::shared_ptr<VoiceState> state) : state_(std::move(state)) {}
    Voice(Voice&&) noexcept = default;
    Voice& operator=(Voice&& other) noexcept;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    ~Voice();

    // Queues a source; it starts after everything queued before it. `fade_in_frames` counts
    // frames of the source's own rate.
    void append(std::unique_ptr<Source> source, std::uint32_t fade_in_frames = 0);
    void set_volume(float volume);
    float volume() const;
    // Sources still queued, the one playing included.
    std::size_t len() const;
    // Lets the voice play to the end of its queue without the handle; it then releases itself.
    void detach() &&;
    // The voice itself, for whoever may have to stop it once it is detached.
    std::weak_ptr<VoiceState> state() const { return state_; }

private:
    void drop();
    std::shared_ptr<VoiceState> state_;
};

}  // namespace audio::backend
