#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace audio::backend {

using LoopTime = std::chrono::steady_clock::time_point;
using LoopDuration = std::chrono::steady_clock::duration;

// How long `frames` last at `rate`.
LoopDuration duration_of(std::uint64_t frames, std::uint32_t rate);

// What the output loop needs of a playback stream: ALSA's in the program, a simulated card in tests.
class PcmPort {
public:
    virtual ~PcmPort() = default;
    // Writes up to `frames` frames without blocking: the frames taken, -EAGAIN when there is no room
    // for them, or another negative errno.
    virtual long write(const unsigned char* frames_data, std::size_t frames) = 0;
    // Blocks until there is room for a period or `timeout_ms` has passed; a negative errno on failure.
    virtual int wait(int timeout_ms) = 0;
    // Brings the stream back after error `error`; false when it cannot.
    virtual bool recover(int error) = 0;
    // Stops the stream at once, dropping what its buffer holds; it then waits for resume().
    virtual void rest() = 0;
    // Makes a resting stream ready to start again with the next writes; a negative errno on failure.
    virtual int resume() = 0;
};

// The loop's time: the steady clock in the program, a simulated one in tests.
class LoopClock {
public:
    virtual ~LoopClock() = default;
    virtual LoopTime now() = 0;
    virtual void sleep_for(LoopDuration duration) = 0;
};

// Keeps the audio written in step with time. A stream that makes the writer wait for room keeps
// time by itself: its own clock, which always drifts a little from the system's, decides. A stream
// that takes anything at once (a file, ALSA's "null") would let the writer race ahead, so for it
// the system clock does: the audio written is never more than a buffer and a period ahead of it.
class Pacer {
public:
    Pacer(std::uint32_t rate, std::uint32_t period_frames, std::uint32_t buffer_frames, LoopTime start);

    // `frames` more were written by `now`; `device_waited` says the stream made the writer wait for
    // room while taking them (its buffer is full now). Returns how long to sleep before the next block.
    LoopDuration wrote(std::uint64_t frames, LoopTime now, bool device_waited);

private:
    std::uint32_t rate_;
    LoopDuration period_time_;
    LoopDuration buffer_time_;
    LoopTime origin_;
    LoopDuration ahead_at_origin_{};
    std::uint64_t frames_since_origin_ = 0;
};

struct LoopShape {
    std::uint32_t rate = 48000;
    std::uint32_t period_frames = 512;
    std::uint32_t buffer_frames = 2048;
    std::size_t frame_bytes = 8;
};

// What the output loop plays, and whom it tells.
struct LoopHooks {
    // Renders the next period into the block; false when nothing sounded in it (no voice to mix).
    std::function<bool(std::span<unsigned char>)> render;
    // Blocks until there is something to play again, or until a stop is asked.
    std::function<void()> wait_for_sound;
    // A stream error (a negative errno); `lasting` when the stream could not be brought back.
    std::function<void(int error, bool lasting)> on_error;
    std::function<bool()> stop;
};

// A stream that has had no room for this long has stalled (a device whose clock stopped, a sound
// server that hangs): the loop tells it as a lasting error, -ETIMEDOUT, as it tells a stream that
// fails every write, so that its holder moves to another device; and again each time as long.
extern const LoopDuration kStallLimit;

// The output thread's work, until `stop` says so: render a period into the block, write it to the
// stream (waiting for room when it is full), report every stream error through `on_error` and
// recover from it, and pace by the clock where the stream never makes the writer wait. Once
// nothing has sounded for a buffer and a period (all that did has played, and the buffer holds
// only silence), the stream rests and the loop sleeps until there is something to play; it then
// starts again with the new sound at the front of the buffer.
void run_output_loop(const LoopShape& shape, PcmPort& pcm, LoopClock& clock, const LoopHooks& hooks);

}  // namespace audio::backend
