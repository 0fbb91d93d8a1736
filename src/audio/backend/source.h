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

}  // namespace audio::backend
