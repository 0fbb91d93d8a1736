#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace audio::backend {

// Sample formats an output can be written in (native byte order unless named otherwise):
// 32-bit float, signed 32-bit, signed 24-bit in the low three bytes of a 32-bit word, signed 24-bit
// packed in three little-endian bytes, signed 16-bit.
enum class SampleFormat : std::uint8_t { F32, S32, S24, S24Packed, S16 };

// The formats in the order an output prefers them: float, then the integer formats from the widest.
inline constexpr SampleFormat kFormatPreference[] = {SampleFormat::F32, SampleFormat::S32, SampleFormat::S24,
                                                     SampleFormat::S24Packed, SampleFormat::S16};

// The first format of kFormatPreference that a device accepts, or none.
std::optional<SampleFormat> preferred_format(const std::function<bool(SampleFormat)>& accepts);

// How an output stream is opened.
struct OutputConfig {
    std::uint32_t channels = 2;
    std::uint32_t rate = 48000;
    SampleFormat format = SampleFormat::F32;

    bool operator==(const OutputConfig&) const = default;
};

// A range of configurations a device supports: one channel count and format, a span of rates.
struct ConfigRange {
    std::uint32_t channels = 0;
    SampleFormat format = SampleFormat::F32;
    std::uint32_t min_rate = 0;
    std::uint32_t max_rate = 0;

    bool operator==(const ConfigRange&) const = default;
};

// Frames of the fixed output buffer for a sample rate: 1 below 40 Hz, else the power of two
// nearest to rate / 20 (the smaller one on a tie).
std::uint32_t buffer_frames(std::uint32_t rate);

// The rates to try within a supported range, in order: its highest, 44 100 when that lies
// strictly inside, its lowest (each once).
std::vector<std::uint32_t> fallback_rates(const ConfigRange& range);

std::size_t bytes_per_sample(SampleFormat format);

// Writes mono samples as interleaved frames of `channels` copies in `format`, clamping to the
// integer range. `out` holds mono.size() * channels * bytes_per_sample bytes.
void convert_samples(std::span<const float> mono, std::uint32_t channels, SampleFormat format,
                     std::span<unsigned char> out);

}  // namespace audio::backend
