#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace audio::backend {

// A mono stream of samples that a voice plays. Read on the output thread only.
class Source {
public:
    virtual ~Source() = default;
    // Fills `out` with the next samples and returns how many were written; fewer than out.size()
    // means the source has ended.
    virtual std::size_t read(std::span<float> out) = 0;
    virtual std::uint32_t sample_rate() const = 0;
};

// A block of samples held in memory.
class BufferSource final : public Source {
public:
    explicit BufferSource(std::vector<float> samples, std::uint32_t rate = 48000)
        : samples_(std::move(samples)), rate_(rate) {}
    std::size_t read(std::span<float> out) override;
    std::uint32_t sample_rate() const override { return rate_; }

private:
    std::vector<float> samples_;
    std::size_t position_ = 0;
    std::uint32_t rate_;
};

// A block of samples shared by several sources, each playing it once from its start.
class SharedBufferSource final : public Source {
public:
    explicit SharedBufferSource(std::shared_ptr<const std::vector<float>> samples, std::uint32_t rate = 48000)
        : samples_(std::move(samples)), rate_(rate) {}
    std::size_t read(std::span<float> out) override;
    std::uint32_t sample_rate() const override { return rate_; }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    std::size_t position_ = 0;
    std::uint32_t rate_;
};

// A rise from silence to full gain in a straight line over `frames`, shared by the sources that
// play one after another on one voice (an alarm's repeats of its sound), so that the rise goes on
// across them. Counted on the output thread.
struct Rise {
    explicit Rise(std::uint64_t over) : frames(over) {}
    const std::uint64_t frames;  // 0: no rise
    std::atomic<std::uint64_t> done{0};
};

// Plays its source with the gain of the rise it shares.
class RisingSource final : public Source {
public:
    RisingSource(std::unique_ptr<Source> inner, std::shared_ptr<Rise> rise)
        : inner_(std::move(inner)), rise_(std::move(rise)) {}
    std::size_t read(std::span<float> out) override;
    std::uint32_t sample_rate() const override { return inner_->sample_rate(); }

private:
    std::unique_ptr<Source> inner_;
    std::shared_ptr<Rise> rise_;
};

// Plays at most `frames` of its source, the last `fade` of them fading out in a straight line: a
// long sound cut short without a click.
class CappedSource final : public Source {
public:
    CappedSource(std::unique_ptr<Source> inner, std::size_t frames, std::size_t fade)
        : inner_(std::move(inner)), frames_(frames), fade_(std::min(fade, frames)) {}
    std::size_t read(std::span<float> out) override;
    std::uint32_t sample_rate() const override { return inner_->sample_rate(); }

private:
    std::unique_ptr<Source> inner_;
    std::size_t frames_;
    std::size_t fade_;
    std::size_t played_ = 0;
};

}  // namespace audio::backend
