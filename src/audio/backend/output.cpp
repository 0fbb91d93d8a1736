/*
 * Opens an ALSA playback device and feeds it from a thread of its own. open_best picks the device
 * and offers it one configuration after another until configure accepts one, then hands the PCM to
 * an Output. From then on the thread in run mixes a mono block of one period, converts it to the
 * device's format and channels, writes it and paces itself against a steady clock. Errors while
 * playing are reported through the shared atomic flag, not by return values or exceptions.
 */
#include "audio/backend/output.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "audio/backend/alsa_quiet.h"
#include "audio/backend/selection.h"

namespace audio::backend {

void PcmCloser::operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }

namespace {

using Clock = std::chrono::steady_clock;

// These ALSA names mean samples in the byte order of the processor. The return after the switch
// covers a value outside the enumeration.
snd_pcm_format_t alsa_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::F32: return SND_PCM_FORMAT_FLOAT;
        case SampleFormat::S16: return SND_PCM_FORMAT_S16;
        case SampleFormat::S32: return SND_PCM_FORMAT_S32;
    }
    return SND_PCM_FORMAT_FLOAT;
}

constexpr SampleFormat kFormats[] = {SampleFormat::F32, SampleFormat::S16, SampleFormat::S32};

// Rates beyond these are not worth mixing for (software PCMs such as "null" claim 1 Hz to 4 GHz).
constexpr std::uint32_t kMinUsefulRate = 8000;
constexpr std::uint32_t kMaxUsefulRate = 192000;
// Channel counts tried in the fallback (software PCMs claim up to a billion).
constexpr std::uint32_t kMaxChannels = 8;

struct HwParamsDeleter {
    void operator()(snd_pcm_hw_params_t* p) const { snd_pcm_hw_params_free(p); }
};
using HwParams = std::unique_ptr<snd_pcm_hw_params_t, HwParamsDeleter>;

struct SwParamsDeleter {
    void operator()(snd_pcm_sw_params_t* p) const { snd_pcm_sw_params_free(p); }
};
using SwParams = std::unique_ptr<snd_pcm_sw_params_t, SwParamsDeleter>;

// Gives the full set of configurations the PCM offers, not yet narrowed, or null on failure. Each
// caller takes a fresh set because the set_ calls in configure narrow it for good, while the test_
// calls leave it as it is.
HwParams any_params(snd_pcm_t* pcm) {
    snd_pcm_hw_params_t* raw = nullptr;
    if (snd_pcm_hw_params_malloc(&raw) < 0) return nullptr;
    HwParams params(raw);
    if (snd_pcm_hw_params_any(pcm, params.get()) < 0) return nullptr;
    return params;
}

// The device's default configuration: 2 channels when offered, else the fewest; 48 000 Hz when
// offered, else 44 100, else the highest; 32-bit float when offered, else signed 16-bit.
std::optional<OutputConfig> default_config(snd_pcm_t* pcm) {
    HwParams params = any_params(pcm);
    if (!params) return std::nullopt;
    OutputConfig config;
    // Channels, rate and format are each tested against the full set, so their combination is not
    // yet proven to work; configure finds that out when it applies them together.
    if (snd_pcm_hw_params_test_channels(pcm, params.get(), 2) == 0) {
        config.channels = 2;
    } else {
        unsigned min_channels = 0;
        if (snd_pcm_hw_params_get_channels_min(params.get(), &min_channels) < 0 || min_channels == 0) {
            return std::nullopt;
        }
        config.channels = min_channels;
    }
    if (snd_pcm_hw_params_test_rate(pcm, params.get(), 48000, 0) == 0) {
        config.rate = 48000;
    } else if (snd_pcm_hw_params_test_rate(pcm, params.get(), 44100, 0) == 0) {
        config.rate = 44100;
    } else {
        unsigned max_rate = 0;
        int dir = 0;
        if (snd_pcm_hw_params_get_rate_max(params.get(), &max_rate, &dir) < 0 || max_rate == 0) {
            return std::nullopt;
        }
        config.rate = max_rate;
    }
    if (snd_pcm_hw_params_test_format(pcm, params.get(), SND_PCM_FORMAT_FLOAT) == 0) {
        config.format = SampleFormat::F32;
    } else if (snd_pcm_hw_params_test_format(pcm, params.get(), SND_PCM_FORMAT_S16) == 0) {
        config.format = SampleFormat::S16;
    } else {
        return std::nullopt;
    }
    return config;
}

// The device's supported configurations, in order of preference: by format (float, 16-bit,
// 32-bit), then by channel count from the fewest.
std::vector<ConfigRange> supported_ranges(snd_pcm_t* pcm) {
    std::vector<ConfigRange> ranges;
    HwParams params = any_params(pcm);
    if (!params) return ranges;
    unsigned min_channels = 0, max_channels = 0, min_rate = 0, max_rate = 0;
    int dir = 0;
    if (snd_pcm_hw_params_get_channels_min(params.get(), &min_channels) < 0 ||
        snd_pcm_hw_params_get_channels_max(params.get(), &max_channels) < 0 ||
        snd_pcm_hw_params_get_rate_min(params.get(), &min_rate, &dir) < 0 ||
        snd_pcm_hw_params_get_rate_max(params.get(), &max_rate, &dir) < 0) {
        return ranges;
    }
    min_channels = std::max(min_channels, 1u);
    // The cap never falls below the device's own minimum. A claim of 1 to a billion channels
    // becomes 1 to 8, while a device that needs at least 10 is tried with exactly 10.
    max_channels = std::min(max_channels, std::max(min_channels, kMaxChannels));
    // A claimed range of 1 Hz to 4 GHz becomes 8000 to 192000. The upper end is clamped from
    // min_rate, so the range cannot turn inside out even when the device's own range lies wholly
    // outside these limits.
    min_rate = std::clamp(min_rate, kMinUsefulRate, kMaxUsefulRate);
    max_rate = std::clamp(max_rate, min_rate, kMaxUsefulRate);
    for (SampleFormat format : kFormats) {
        // The test_ calls return 0 when the value is offered, so anything else skips this format
        // for all channel counts.
        if (snd_pcm_hw_params_test_format(pcm, params.get(), alsa_format(format)) != 0) continue;
        for (unsigned c = min_channels; c <= max_channels; ++c) {
            if (snd_pcm_hw_params_test_channels(pcm, params.get(), c) != 0) continue;
            ranges.push_back(ConfigRange{c, format, min_rate, max_rate});
        }
    }
    return ranges;
}

struct Negotiated {
    std::uint32_t period_frames = 0;
    std::uint32_t buffer_frames = 0;
};

// Applies a configuration to the PCM; with `fixed_buffer` the buffer must be exactly that many
// frames, otherwise the layer's default of about 100 ms is asked for.
std::optional<Negotiated> configure(snd_pcm_t* pcm, const OutputConfig& config,
                                    std::optional<std::uint32_t> fixed_buffer) {
    HwParams hw = any_params(pcm);
    if (!hw) return std::nullopt;
    // Each call narrows the set left by the ones before it. The rate has to match exactly, because
    // the mixer later renders at config.rate and a nearby rate would change the pitch.
    if (snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw.get(), alsa_format(config.format)) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw.get(), config.channels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw.get(), config.rate, 0) < 0) {
        return std::nullopt;
    }
    // At 48000 Hz the default is 4800 frames, with a period of 1200. The floor of 4 keeps a
    // quarter of the requested buffer at one frame or more.
    snd_pcm_uframes_t buffer = fixed_buffer ? *fixed_buffer : std::max<std::uint32_t>(config.rate / 10, 4);
    if (fixed_buffer) {
        if (snd_pcm_hw_params_set_buffer_size(pcm, hw.get(), buffer) < 0) return std::nullopt;
    } else if (snd_pcm_hw_params_set_buffer_size_near(pcm, hw.get(), &buffer) < 0) {
        return std::nullopt;
    }
    snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(buffer / 4, 1);
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw.get(), &period, &dir);  // a hint; keep whatever results
    if (snd_pcm_hw_params(pcm, hw.get()) < 0) return std::nullopt;
    // The sizes are read back because the "near" calls may settle on other values, and the thread
    // sizes its blocks and its pacing by the real ones.
    if (snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer) < 0 ||
        snd_pcm_hw_params_get_period_size(hw.get(), &period, &dir) < 0 || buffer == 0 || period == 0) {
        return std::nullopt;
    }

    snd_pcm_sw_params_t* raw_sw = nullptr;
    if (snd_pcm_sw_params_malloc(&raw_sw) < 0) return std::nullopt;
    SwParams sw(raw_sw);
    // Playback starts by itself once the largest whole number of periods in the buffer is queued;
    // run never starts it explicitly. With a buffer of 5000 and a period of 1200 the threshold is
    // 4800. Setting avail_min to one period lets snd_pcm_wait return when there is room for a
    // whole block.
    if (snd_pcm_sw_params_current(pcm, sw.get()) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), buffer - buffer % period) < 0 ||
        snd_pcm_sw_params_set_avail_min(pcm, sw.get(), period) < 0 || snd_pcm_sw_params(pcm, sw.get()) < 0) {
        return std::nullopt;
    }
    if (snd_pcm_prepare(pcm) < 0) return std::nullopt;
    return Negotiated{static_cast<std::uint32_t>(period), static_cast<std::uint32_t>(buffer)};
}

// For example, 1200 frames at 48000 Hz last 25 ms. A rate of 0 counts as 1, so there is no
// division by zero.
Clock::duration frames_to_duration(std::uint64_t frames, std::uint32_t rate) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::nanoseconds(frames * 1'000'000'000ull / std::max<std::uint32_t>(rate, 1)));
}

}  // namespace

// The thread starts inside the initialiser list and uses the other members at once, so thread_
// must be declared after all that run touches.
Output::Output(PcmHandle pcm, OutputConfig config, std::uint32_t period_frames, std::uint32_t buffer_frames,
               std::shared_ptr<std::atomic<bool>> error_flag)
    : pcm_(std::move(pcm)),
      config_(config),
      period_frames_(period_frames),
      buffer_frames_(buffer_frames),
      error_flag_(std::move(error_flag)),
      mixer_(std::make_unique<Mixer>()),
      thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

// The thread has to be joined before the PCM is touched, as it may be in the middle of a write.
// Dropping discards what is still queued instead of playing it out.
Output::~Output() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    snd_pcm_drop(pcm_.get());
}

void Output::run(std::stop_token stop) {
    snd_pcm_t* pcm = pcm_.get();
    const std::uint32_t rate = config_.rate;
    const std::size_t frame_bytes = config_.channels * bytes_per_sample(config_.format);
    std::vector<float> mono(period_frames_);
    std::vector<unsigned char> bytes(period_frames_ * frame_bytes);
    const Clock::duration period_time = frames_to_duration(period_frames_, rate);
    const Clock::duration buffer_time = frames_to_duration(buffer_frames_, rate);

    // Pacing: a device that keeps time blocks us once its buffer is full. One that accepts
    // anything at once (ALSA's "null", a file) would let the thread spin, so the written audio is
    // never allowed to run more than a buffer (plus a period) ahead of the clock.
    Clock::time_point origin = Clock::now();
    std::uint64_t frames_written = 0;

    // Raises the flag for every error, including one that can be recovered such as an underrun,
    // and returns whether the PCM can be used again. The last argument keeps ALSA from printing
    // the error.
    auto fail = [this](int err) {
        error_flag_->store(true, std::memory_order_relaxed);
        return snd_pcm_recover(pcm_.get(), err, 1) >= 0;
    };

    while (!stop.stop_requested()) {
        // The result is ignored on purpose: without voices the block is silence, and writing it
        // keeps the device running.
        mixer_->mix(mono, rate);
        convert_samples(mono, config_.channels, config_.format, bytes);

        std::size_t done = 0;
        // A write may take only part of the block. If 500 of 1200 frames are accepted, the next
        // call starts 500 frames further on and offers the remaining 700.
        while (done < period_frames_ && !stop.stop_requested()) {
            const snd_pcm_sframes_t n =
                snd_pcm_writei(pcm, bytes.data() + done * frame_bytes, period_frames_ - done);
            // The PCM is non-blocking, so this means its buffer is full. The wait is limited to 50
            // ms so that a stop request is noticed soon even if the device never frees any room.
            if (n == -EAGAIN) {
                const int w = snd_pcm_wait(pcm, 50);
                if (w < 0 && !fail(w)) break;
                continue;
            }
            if (n < 0) {
                if (!fail(static_cast<int>(n))) {
                    // Not recoverable (the device went away): drop this block and wait a period
                    // rather than spin; the engine reopens the output on its next request.
                    std::this_thread::sleep_for(period_time);
                    break;
                }
                continue;
            }
            done += static_cast<std::size_t>(n);
        }
        // A block that was dropped counts in full as well, so the count follows the blocks
        // produced rather than the frames the device took.
        frames_written += period_frames_;

        const Clock::time_point now = Clock::now();
        const Clock::duration ahead = (origin + frames_to_duration(frames_written, rate)) - now;
        // With a buffer of 100 ms and a period of 25 ms, a device that accepts everything at once
        // gets about 150 ms ahead after six blocks. That is over the limit of 125, so the thread
        // sleeps about 50 ms and is 100 ms ahead again.
        if (ahead > buffer_time + period_time) {
            std::this_thread::sleep_for(ahead - buffer_time);
        } else if (ahead < -buffer_time) {
            // Fell behind (stalled device, suspend): start counting afresh.
            origin = now;
            // Must be reset together with origin, since the lead is worked out from both.
            // Otherwise a device that accepts everything would be sent a burst of blocks to make
            // up for the lost time.
            frames_written = 0;
        }
    }
}

// Gives nothing when there is no device, when it cannot be opened or when no configuration is
// accepted. The flag is passed on to the Output, whose thread sets it.
std::optional<OpenOutput> open_best(std::shared_ptr<std::atomic<bool>> error_flag) {
    quiet_alsa();
    const std::optional<Device> device = pick_best();
    if (!device) return std::nullopt;
    std::string key = device_key(*device);

    snd_pcm_t* raw = nullptr;
    // Non-blocking mode keeps the open from waiting for a device that is in use, and it stays on
    // for the writes, which is why run handles -EAGAIN.
    if (snd_pcm_open(&raw, device->name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        return std::nullopt;
    }
    PcmHandle pcm(raw);
    const std::optional<OutputConfig> preferred = default_config(pcm.get());
    if (!preferred) return std::nullopt;

    // The PCM is moved into the Output only after configure has succeeded, so a failed attempt
    // leaves it here for the next one. After a success `pcm` is empty and must not be used again,
    // so both callers return at once.
    auto start = [&](const OutputConfig& config, std::optional<std::uint32_t> buffer) -> std::optional<OpenOutput> {
        const std::optional<Negotiated> got = configure(pcm.get(), config, buffer);
        if (!got) return std::nullopt;
        auto output = std::make_unique<Output>(std::move(pcm), config, got->period_frames, got->buffer_frames,
                                               error_flag);
        return OpenOutput{std::move(output), key};
    };

    if (auto opened = start(*preferred, buffer_frames(preferred->rate))) return opened;
    // The first combination accepted wins, so the order of the ranges and of their rates is the
    // order of preference. These attempts pass no fixed buffer and so take the default length.
    for (const ConfigRange& range : supported_ranges(pcm.get())) {
        for (std::uint32_t rate : fallback_rates(range)) {
            if (auto opened = start(OutputConfig{range.channels, rate, range.format}, std::nullopt)) return opened;
        }
    }
    return std::nullopt;
}

}  // namespace audio::backend
