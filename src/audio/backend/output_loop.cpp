#include "audio/backend/output_loop.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace audio::backend {

namespace {
// How long one wait for room may take before the loop looks at `stop` again.
constexpr int kWaitTimeoutMs = 50;
}  // namespace

const LoopDuration kStallLimit = std::chrono::seconds(2);

LoopDuration duration_of(std::uint64_t frames, std::uint32_t rate) {
    return std::chrono::duration_cast<LoopDuration>(
        std::chrono::nanoseconds(frames * 1'000'000'000ull / std::max<std::uint32_t>(rate, 1)));
}

Pacer::Pacer(std::uint32_t rate, std::uint32_t period_frames, std::uint32_t buffer_frames, LoopTime start)
    : rate_(rate),
      period_time_(duration_of(period_frames, rate)),
      buffer_time_(duration_of(buffer_frames, rate)),
      origin_(start) {}

LoopDuration Pacer::wrote(std::uint64_t frames, LoopTime now, bool device_waited) {
    if (device_waited) {
        // The stream keeps time: count afresh from its full buffer.
        origin_ = now;
        ahead_at_origin_ = buffer_time_;
        frames_since_origin_ = 0;
        return LoopDuration::zero();
    }
    frames_since_origin_ += frames;
    const LoopDuration ahead = ahead_at_origin_ + duration_of(frames_since_origin_, rate_) - (now - origin_);
    if (ahead > buffer_time_ + period_time_) return ahead - buffer_time_;
    if (ahead < -buffer_time_) {
        // Fell behind (a stalled stream, a suspend): count afresh from now.
        origin_ = now;
        ahead_at_origin_ = LoopDuration::zero();
        frames_since_origin_ = 0;
    }
    return LoopDuration::zero();
}

void run_output_loop(const LoopShape& shape, PcmPort& pcm, LoopClock& clock, const LoopHooks& hooks) {
    std::vector<unsigned char> block(shape.period_frames * shape.frame_bytes);
    Pacer pacer(shape.rate, shape.period_frames, shape.buffer_frames, clock.now());
    const LoopDuration period_time = duration_of(shape.period_frames, shape.rate);
    // Silence rendered since the last sound; past this much, everything that sounded has played.
    std::uint64_t silence = 0;
    // When the stream last took frames (or was started afresh).
    LoopTime last_taken = clock.now();
    const std::uint64_t played_out = std::uint64_t{shape.buffer_frames} + shape.period_frames;

    // Reports an error and recovers; a stream that cannot recover (it went away, or fails every
    // write) loses this block, and the loop waits a period rather than spin until the holder
    // replaces the output.
    auto failed = [&](int error) {
        const bool recovered = pcm.recover(error);
        hooks.on_error(error, !recovered);
        if (recovered) return false;
        clock.sleep_for(period_time);
        return true;
    };

    // The stream rests until there is something to play, and starts afresh.
    auto rest_until_sound = [&] {
        pcm.rest();
        hooks.wait_for_sound();
        if (hooks.stop()) return;
        if (const int error = pcm.resume(); error < 0) failed(error);
        pacer = Pacer(shape.rate, shape.period_frames, shape.buffer_frames, clock.now());
        silence = 0;
        last_taken = clock.now();
    };

    while (!hooks.stop()) {
        silence = hooks.render(block) ? 0 : silence + shape.period_frames;
        if (silence > played_out) {
            rest_until_sound();
            continue;
        }
        bool waited = false;
        std::size_t done = 0;
        while (done < shape.period_frames && !hooks.stop()) {
            const long n = pcm.write(block.data() + done * shape.frame_bytes, shape.period_frames - done);
            if (n == -EAGAIN) {
                waited = true;
                const int w = pcm.wait(kWaitTimeoutMs);
                if (w < 0 && failed(w)) break;
                if (w >= 0 && clock.now() - last_taken >= kStallLimit) {
                    hooks.on_error(-ETIMEDOUT, true);  // told again each limit while it lasts
                    last_taken = clock.now();
                }
                continue;
            }
            if (n < 0) {
                if (failed(static_cast<int>(n))) break;
                continue;
            }
            done += static_cast<std::size_t>(n);
            last_taken = clock.now();
        }
        const LoopDuration pause = pacer.wrote(shape.period_frames, clock.now(), waited);
        if (pause > LoopDuration::zero()) clock.sleep_for(pause);
    }
}

}  // namespace audio::backend
