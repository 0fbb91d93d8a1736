// The output thread's loop against simulated sound cards whose clocks drift from the system's.
#include "audio/backend/output_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

namespace {

using namespace audio::backend;
using namespace std::chrono_literals;

class SimClock final : public LoopClock {
public:
    LoopTime now() override { return LoopTime{} + elapsed; }
    void sleep_for(LoopDuration d) override { elapsed += d; }
    LoopDuration elapsed{};
};

// A card that plays its buffer at its own rate, the nominal one off by `drift`, from the moment the
// buffer first fills up; it takes writes as alsa-lib does for a stream opened without blocking. A
// card that does not block (a file, "null") takes everything at once.
class SimCard final : public PcmPort {
public:
    SimCard(SimClock& clock, const LoopShape& shape, double drift, bool blocks)
        : clock_(clock), shape_(shape), frames_per_second_(shape.rate * (1.0 + drift)), blocks_(blocks) {}

    long write(const unsigned char*, std::size_t frames) override {
        update();
        if (xrun_) return -EPIPE;
        written_total += frames;
        if (!blocks_) return static_cast<long>(frames);
        const std::uint64_t room = shape_.buffer_frames - fill();
        if (room < shape_.period_frames && frames > room) {
            written_total -= frames;
            return -EAGAIN;
        }
        const std::uint64_t n = std::min<std::uint64_t>(room, frames);
        written_total -= frames - n;
        written_ += n;
        if (!started_ && fill() >= shape_.buffer_frames - shape_.buffer_frames % shape_.period_frames) {
            started_ = true;
            start_ = clock_.elapsed;
        }
        return static_cast<long>(n);
    }

    int wait(int timeout_ms) override {
        update();
        if (xrun_) return -EPIPE;
        const std::uint64_t room = shape_.buffer_frames - fill();
        if (room >= shape_.period_frames || !started_) return 1;
        const double frames_to_play = static_cast<double>(shape_.period_frames - room);
        const auto needed = LoopDuration(static_cast<LoopDuration::rep>(
            std::ceil(frames_to_play / frames_per_second_ * 1e9)));
        const LoopDuration timeout = std::chrono::milliseconds(timeout_ms);
        clock_.elapsed += std::min(needed, timeout);
        return needed <= timeout ? 1 : 0;
    }

    bool recover(int) override {
        xrun_ = false;
        started_ = false;
        written_ = played_ = 0;
        return true;
    }

    std::size_t underruns = 0;
    std::uint64_t written_total = 0;

private:
    std::uint64_t fill() const { return written_ - played_; }

    void update() {
        if (!started_) return;
        const double seconds = std::chrono::duration<double>(clock_.elapsed - start_).count();
        const auto due = static_cast<std::uint64_t>(seconds * frames_per_second_);
        if (due > written_) {
            xrun_ = true;
            ++underruns;
            played_ = written_;
            return;
        }
        played_ = due;
    }

    SimClock& clock_;
    LoopShape shape_;
    double frames_per_second_;
    bool blocks_;
    bool started_ = false;
    bool xrun_ = false;
    LoopDuration start_{};
    std::uint64_t written_ = 0;  // since the last start
    std::uint64_t played_ = 0;
};

TEST(OutputLoop, KeepsTimeWithTheCardForAnHourWhateverItsClock) {
    struct Case {
        const char* name;
        double drift;
        bool blocks;
    };
    const Case cases[] = {
        {"card 0.1 % fast", 0.001, true},
        {"card 0.1 % slow", -0.001, true},
        {"card on time", 0.0, true},
        {"file that never blocks", 0.001, false},
    };
    const LoopShape shape{48000, 512, 2048, 8};
    constexpr double kHour = 3600.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClock clock;
        SimCard card(clock, shape, c.drift, c.blocks);
        std::size_t errors = 0;
        run_output_loop(
            shape, card, clock, [](std::span<unsigned char>) {}, [&] { ++errors; },
            [&] { return clock.elapsed >= std::chrono::seconds(3600); });

        EXPECT_EQ(card.underruns, 0u);
        EXPECT_EQ(errors, 0u) << "an error raises the failure flag, which reopens the output";
        // Written in step with whoever keeps time: the card's clock, or the system's for a file.
        const double paced_by = c.blocks ? shape.rate * (1.0 + c.drift) : shape.rate;
        const double expected = kHour * paced_by;
        EXPECT_NEAR(static_cast<double>(card.written_total), expected, shape.buffer_frames + 2.0 * shape.period_frames);
    }
}

TEST(Pacer, AStreamThatMadeTheWriterWaitIsNeverHeldBackByTheClock) {
    const LoopTime t0{};
    Pacer pacer(48000, 480, 1920, t0);  // 10 ms periods, 40 ms buffer
    // Taking everything at once: the writer may run a buffer and a period ahead of the clock.
    EXPECT_EQ(pacer.wrote(1920, t0, false), LoopDuration::zero());
    EXPECT_EQ(pacer.wrote(480, t0, false), LoopDuration::zero());
    EXPECT_EQ(pacer.wrote(480, t0 + 1ms, false), 19ms);
    // The stream blocked: it keeps time now, however far the writer is ahead of the clock.
    EXPECT_EQ(pacer.wrote(480, t0 + 2ms, true), LoopDuration::zero());
    EXPECT_EQ(pacer.wrote(480, t0 + 2ms, false), LoopDuration::zero());
    // Far behind the clock (a stall): counting starts afresh rather than racing to catch up.
    EXPECT_EQ(pacer.wrote(480, t0 + 10s, false), LoopDuration::zero());
    EXPECT_EQ(pacer.wrote(2400, t0 + 10s, false), LoopDuration::zero());
    EXPECT_EQ(pacer.wrote(480, t0 + 10s, false), 20ms);
}

}  // namespace
