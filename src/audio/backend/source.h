#pragma once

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

// A block of samples shared by several sources, each playing it once with a gain that goes in a
// straight line from `from` at its first sample to `to` after its last (a sound that rises over
// several repeats of itself).
class RampSource final : public Source {
public:
    RampSource(std::shared_ptr<const std::vector<float>> samples, float from, float to, std::uint32_t rate = 48000)
        : samples_(std::move(samples)), from_(from), to_(to), rate_(rate) {}
    std::size_t read(std::span<float> out) override;
    std::uint32_t sample_rate() const override { return rate_; }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    float from_;
    float to_;
    std::size_t position_ = 0;
    std::uint32_t rate_;
};

}  // namespace audio::backend
