/*
 * Chooses the sample format, rates and buffer size for opening an output stream, and turns mono
 * floats into the bytes that stream takes. The functions keep no state between calls.
 * convert_samples steps through its output by the width bytes_per_sample gives, so the two must
 * agree on every format.
 */
#include "audio/backend/output_config.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace audio::backend {

namespace {

// A sample in [-1, 1] as a signed integer of full scale `max`, rounded to the nearest.
std::int32_t to_integer(float s, double max) {
    // Clamping comes first, so input beyond full scale cannot overflow the integer; -1 maps to
    // -max, not to the type's lowest value. The product is taken in double because a float cannot
    // hold 2147483647 exactly.
    return static_cast<std::int32_t>(std::llround(static_cast<double>(std::clamp(s, -1.0f, 1.0f)) * max));
}

}  // namespace

std::optional<SampleFormat> preferred_format(const std::function<bool(SampleFormat)>& accepts) {
    for (const SampleFormat format : kFormatPreference) {
        if (accepts(format)) return format;
    }
    return std::nullopt;
}

std::uint32_t buffer_frames(std::uint32_t rate) {
    // Below 20 Hz the target would be 0, and target - lower would wrap around in unsigned
    // arithmetic.
    if (rate < 40) return 1;
    const std::uint32_t target = rate / 20;
    std::uint32_t lower = 1;
    while (lower * 2 <= target) lower *= 2;
    const std::uint32_t upper = lower * 2;
    // At 48000 the target is 2400, between 2048 and 4096; 2048 is nearer (352 away against 1696).
    return (target - lower <= upper - target) ? lower : upper;
}

std::vector<std::uint32_t> fallback_rates(const ConfigRange& range) {
    std::vector<std::uint32_t> rates{range.max_rate};
    // A range of 8000 to 48000 gives 48000, 44100, 8000; the strict bounds keep 44100 from
    // appearing twice.
    if (range.min_rate < 44100 && 44100 < range.max_rate) rates.push_back(44100);
    if (range.min_rate != range.max_rate) rates.push_back(range.min_rate);
    return rates;
}

std::size_t bytes_per_sample(SampleFormat format) {
    switch (format) {
        case SampleFormat::F32:
        case SampleFormat::S32:
        case SampleFormat::S24: return 4;
        case SampleFormat::S24Packed: return 3;
        case SampleFormat::S16: return 2;
    }
    return 4;
}

void convert_samples(std::span<const float> mono, std::uint32_t channels, SampleFormat format,
                     std::span<unsigned char> out) {
    const std::size_t width = bytes_per_sample(format);
    unsigned char* p = out.data();
    for (const float s : mono) {
        unsigned char sample[4];
        switch (format) {
            case SampleFormat::F32: std::memcpy(sample, &s, 4); break;
            case SampleFormat::S32: {
                const std::int32_t v = to_integer(s, 2147483647.0);
                std::memcpy(sample, &v, 4);
                break;
            }
            case SampleFormat::S24: {
                const std::int32_t v = to_integer(s, 8388607.0);
                std::memcpy(sample, &v, 4);
                break;
            }
            case SampleFormat::S24Packed: {
                // The unsigned value keeps the two's complement bits, so -1 is stored as ff ff ff.
                const auto v = static_cast<std::uint32_t>(to_integer(s, 8388607.0));
                sample[0] = static_cast<unsigned char>(v & 0xffu);
                sample[1] = static_cast<unsigned char>((v >> 8) & 0xffu);
                sample[2] = static_cast<unsigned char>((v >> 16) & 0xffu);
                break;
            }
            case SampleFormat::S16: {
                const auto v = static_cast<std::int16_t>(to_integer(s, 32767.0));
                std::memcpy(sample, &v, 2);
                break;
            }
        }
        for (std::uint32_t c = 0; c < channels; ++c) {
            std::memcpy(p, sample, width);
            p += width;
        }
    }
}

}  // namespace audio::backend
