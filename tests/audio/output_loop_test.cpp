// The output thread's loop against simulated sound cards whose clocks drift from the system's.
#include "audio/backend/output_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <vector>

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
    void rest() override {
        ++rests;
        started_ = false;
        written_ = played_ = 0;
    }
    int resume() override { return 0; }

    std::size_t underruns = 0;
    std::size_t rests = 0;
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
        LoopHooks hooks;
        hooks.render = [](std::span<unsigned char>) { return true; };
        hooks.wait_for_sound = [] { FAIL() << "a sounding stream never rests"; };
        hooks.on_error = [&](int, bool) { ++errors; };
        hooks.stop = [&] { return clock.elapsed >= std::chrono::seconds(3600); };
        run_output_loop(shape, card, clock, hooks);

        EXPECT_EQ(card.underruns, 0u);
        EXPECT_EQ(errors, 0u) << "an error raises the failure flag, which reopens the output";
        // Written in step with whoever keeps time: the card's clock, or the system's for a file.
        const double paced_by = c.blocks ? shape.rate * (1.0 + c.drift) : shape.rate;
        const double expected = kHour * paced_by;
        EXPECT_NEAR(static_cast<double>(card.written_total), expected, shape.buffer_frames + 2.0 * shape.period_frames);
    }
}

// A card whose stream takes no writes at all and cannot be brought back (ALSA's file plugin on a
// full disk): every write fails with `error`.
class DeadCard final : public PcmPort {
public:
    long write(const unsigned char*, std::size_t) override { return -EIO; }
    int wait(int) override { return 1; }
    bool recover(int error) override { return error != -EIO; }
    void rest() override {}
    int resume() override { return 0; }
};

TEST(OutputLoop, RestsOnceWhatSoundedHasPlayedAndStartsAgainWithTheNextSound) {
    const LoopShape shape{48000, 512, 2048, 8};
    for (const bool blocks : {true, false}) {
        SCOPED_TRACE(blocks ? "a card" : "a file that never blocks");
        SimClock clock;
        SimCard card(clock, shape, 0.0, blocks);
        // Two sounds of ten periods each; the loop stops at its third rest.
        int sounding = 10;
        int waits = 0;
        std::uint64_t at_rest = 0;  // frames written when the loop went to rest
        std::vector<std::uint64_t> sound_starts;
        std::size_t errors = 0;
        LoopHooks hooks;
        hooks.render = [&](std::span<unsigned char>) {
            if (sounding == 10) sound_starts.push_back(card.written_total);
            return sounding-- > 0;
        };
        hooks.wait_for_sound = [&] {
            ++waits;
            at_rest = card.written_total;
            if (waits < 2) sounding = 10;
        };
        hooks.on_error = [&](int, bool) { ++errors; };
        hooks.stop = [&] { return waits >= 2; };
        run_output_loop(shape, card, clock, hooks);

        EXPECT_EQ(waits, 2);
        EXPECT_EQ(card.rests, 2u);
        EXPECT_EQ(errors, 0u) << "resting is no error";
        EXPECT_EQ(card.underruns, 0u);
        ASSERT_EQ(sound_starts.size(), 2u);
        // After each sound, silence for the buffer and a period (what sounded has played), no more.
        const std::uint64_t sound = 10 * shape.period_frames;
        const std::uint64_t tail = shape.buffer_frames + shape.period_frames;
        EXPECT_EQ(sound_starts[0], 0u);
        EXPECT_EQ(sound_starts[1], sound + tail) << "the second sound comes right after the first one's tail";
        EXPECT_EQ(at_rest, 2 * (sound + tail));
    }
}

TEST(OutputLoop, AStreamThatTakesNoWriteIsToldAsLastingAndNotHammered) {
    const LoopShape shape{48000, 512, 2048, 8};
    SimClock clock;
    DeadCard card;
    std::size_t lasting = 0;
    std::size_t renders = 0;
    LoopHooks hooks;
    hooks.render = [&](std::span<unsigned char>) {
        ++renders;
        return true;
    };
    hooks.wait_for_sound = [] {};
    hooks.on_error = [&](int error, bool is_lasting) {
        EXPECT_EQ(error, -EIO);
        lasting += is_lasting;
    };
    hooks.stop = [&] { return clock.elapsed >= std::chrono::seconds(1); };
    run_output_loop(shape, card, clock, hooks);
    EXPECT_GT(lasting, 0u);
    // One try a period: about 94 periods in a second, not a spin.
    EXPECT_NEAR(static_cast<double>(renders), 1.0 * shape.rate / shape.period_frames, 2.0);
}

// A card that stops taking writes for a while, and says nothing: no room, and every wait for room
// runs out (a device whose clock stopped, a sound server that hangs).
class StallingCard final : public PcmPort {
public:
    StallingCard(SimClock& clock, LoopDuration stall) : clock_(clock), stall_(stall) {}
    long write(const unsigned char*, std::size_t frames) override {
        if (clock_.elapsed < stall_) return -EAGAIN;
        written += frames;
        return static_cast<long>(frames);
    }
    int wait(int timeout_ms) override {
        if (clock_.elapsed >= stall_) return 1;
        clock_.elapsed += std::chrono::milliseconds(timeout_ms);
        return 0;
    }
    bool recover(int) override { return true; }
    void rest() override {}
    int resume() override { return 0; }

    std::uint64_t written = 0;

private:
    SimClock& clock_;
    LoopDuration stall_;
};

TEST(OutputLoop, AStreamThatStallsIsToldAsLastingOnceItHasTakenNothingForTheLimit) {
    struct Case {
        const char* name;
        LoopDuration stall;
        std::size_t told;  // lasting errors in the first 5 s
    };
    const Case cases[] = {
        {"a hitch", 1500ms, 0},
        {"for good", 1h, 2},
    };
    const LoopShape shape{48000, 512, 2048, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClock clock;
        StallingCard card(clock, c.stall);
        std::vector<LoopDuration> told;
        LoopHooks hooks;
        hooks.render = [](std::span<unsigned char>) { return true; };
        hooks.wait_for_sound = [] {};
        hooks.on_error = [&](int error, bool lasting) {
            EXPECT_EQ(error, -ETIMEDOUT);
            EXPECT_TRUE(lasting);
            told.push_back(clock.elapsed);
        };
        hooks.stop = [&] { return clock.elapsed >= std::chrono::seconds(5); };
        run_output_loop(shape, card, clock, hooks);
        ASSERT_EQ(told.size(), c.told);
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_GE(told[i], kStallLimit * static_cast<int>(i + 1));
            EXPECT_LT(told[i], kStallLimit * static_cast<int>(i + 1) + 100ms) << "told once the limit is reached";
        }
        EXPECT_EQ(card.written > 0, c.told == 0) << "it plays on after a hitch";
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
