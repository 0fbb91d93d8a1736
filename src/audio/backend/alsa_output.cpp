/*
 * Opens an ALSA playback device, settles format, rate, channels and buffer with it, and feeds it
 * from a thread. open_device tries the default configuration and then the supported ones; the
 * first that configure accepts passes the PCM handle to a new AlsaOutput. After start(), run()
 * ties the mixer, the limiter and the sample conversion to run_output_loop through hooks, with
 * AlsaPort and SteadyClock as its device and clock. The owner and the thread share the mixer, a
 * stop token and a few atomics, and close() joins the thread before the PCM goes away.
 */
#include "audio/backend/alsa_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "audio/backend/alsa_quiet.h"
#include "audio/backend/output_loop.h"

namespace audio::backend {

void PcmCloser::operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }

namespace {

// The pairing must match the bytes convert_samples writes: S24 keeps a sample in a four-byte word,
// while S24_3LE packs it into three little-endian bytes.
snd_pcm_format_t alsa_format(SampleFormat format) {
    switch (format) {
        case SampleFormat::F32: return SND_PCM_FORMAT_FLOAT;
        case SampleFormat::S32: return SND_PCM_FORMAT_S32;
        case SampleFormat::S24: return SND_PCM_FORMAT_S24;
        case SampleFormat::S24Packed: return SND_PCM_FORMAT_S24_3LE;
        case SampleFormat::S16: return SND_PCM_FORMAT_S16;
    }
    return SND_PCM_FORMAT_FLOAT;
}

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

// Starts from everything the device allows. Each caller takes a fresh set, so that the limits set
// by one attempt do not carry into the next. Null when the allocation or the query fails.
HwParams any_params(snd_pcm_t* pcm) {
    snd_pcm_hw_params_t* raw = nullptr;
    if (snd_pcm_hw_params_malloc(&raw) < 0) return nullptr;
    HwParams params(raw);
    if (snd_pcm_hw_params_any(pcm, params.get()) < 0) return nullptr;
    return params;
}

// The device's default configuration: 2 channels when offered, else the fewest; 48 000 Hz when
// offered, else 44 100, else the highest; the first format of kFormatPreference it takes.
std::optional<OutputConfig> default_config(snd_pcm_t* pcm) {
    HwParams params = any_params(pcm);
    if (!params) return std::nullopt;
    OutputConfig config;
    // The test calls leave the parameter set unchanged, so channels, rate and format are each
    // checked alone. A device may pass all three and still refuse them together, which configure()
    // finds out.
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
    const std::optional<SampleFormat> format = preferred_format([&](SampleFormat f) {
        return snd_pcm_hw_params_test_format(pcm, params.get(), alsa_format(f)) == 0;
    });
    if (!format) return std::nullopt;
    config.format = *format;
    return config;
}

// The device's supported configurations, in order of preference: by format (kFormatPreference),
// then by channel count from the fewest.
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
    // Keeps the fewest channels even above the cap: a claim of 1 to a billion becomes 1 to 8, and
    // 16 to 32 becomes just 16.
    max_channels = std::min(max_channels, std::max(min_channels, kMaxChannels));
    // The upper end is clamped against the new lower one, so min_rate never exceeds max_rate: 1 Hz
    // to 4 GHz becomes 8000 to 192000.
    min_rate = std::clamp(min_rate, kMinUsefulRate, kMaxUsefulRate);
    max_rate = std::clamp(max_rate, min_rate, kMaxUsefulRate);
    for (SampleFormat format : kFormatPreference) {
        if (snd_pcm_hw_params_test_format(pcm, params.get(), alsa_format(format)) != 0) continue;
        for (unsigned c = min_channels; c <= max_channels; ++c) {
            if (snd_pcm_hw_params_test_channels(pcm, params.get(), c) != 0) continue;
            ranges.push_back(ConfigRange{c, format, min_rate, max_rate});
        }
    }
    return ranges;
}

// What the device granted, which can differ from what was asked; the output loop's shape is built
// on these numbers.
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
    if (snd_pcm_hw_params_set_access(pcm, hw.get(), SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hw.get(), alsa_format(config.format)) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hw.get(), config.channels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hw.get(), config.rate, 0) < 0) {
        return std::nullopt;
    }
    // At 48 000 Hz the default is 4800 frames, or 100 ms, and the period asked for below is then
    // 1200.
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
    // Reads the sizes back once the device has fixed them, since the period, and the buffer when
    // not fixed, were only requests. A zero is refused because the threshold below divides by the
    // period.
    if (snd_pcm_hw_params_get_buffer_size(hw.get(), &buffer) < 0 ||
        snd_pcm_hw_params_get_period_size(hw.get(), &period, &dir) < 0 || buffer == 0 || period == 0) {
        return std::nullopt;
    }

    snd_pcm_sw_params_t* raw_sw = nullptr;
    if (snd_pcm_sw_params_malloc(&raw_sw) < 0) return std::nullopt;
    SwParams sw(raw_sw);
    // Playback starts by itself once the whole periods that fit are queued: a buffer of 4800 with
    // a period of 1024 starts at 4096, which full blocks reach exactly. avail_min lets
    // snd_pcm_wait return when there is room for a period.
    if (snd_pcm_sw_params_current(pcm, sw.get()) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, sw.get(), buffer - buffer % period) < 0 ||
        snd_pcm_sw_params_set_avail_min(pcm, sw.get(), period) < 0 || snd_pcm_sw_params(pcm, sw.get()) < 0) {
        return std::nullopt;
    }
    if (snd_pcm_prepare(pcm) < 0) return std::nullopt;
    return Negotiated{static_cast<std::uint32_t>(period), static_cast<std::uint32_t>(buffer)};
}

// The output loop's view of an ALSA PCM opened without blocking.
class AlsaPort final : public PcmPort {
public:
    // `wrote` is raised by the first write the stream takes.
    AlsaPort(snd_pcm_t* pcm, std::atomic<bool>& wrote) : pcm_(pcm), wrote_(wrote) {}
    long write(const unsigned char* frames_data, std::size_t frames) override {
        // Gives the frames taken, which may be fewer than offered, or a negative ALSA error; a
        // full buffer gives -EAGAIN because the PCM does not block.
        const long n = snd_pcm_writei(pcm_, frames_data, frames);
        if (n > 0 && !wrote_.load(std::memory_order_relaxed)) wrote_.store(true, std::memory_order_release);
        return n;
    }
    int wait(int timeout_ms) override { return snd_pcm_wait(pcm_, timeout_ms); }
    // Brings the stream back from an underrun, a suspend or an interrupted call; snd_pcm_recover
    // hands other errors back, which makes this false. The 1 keeps it from printing.
    bool recover(int error) override { return snd_pcm_recover(pcm_, error, 1) >= 0; }
    // Stops the stream and throws away what is still queued, so resume() has to prepare it again
    // before the next write.
    void rest() override { snd_pcm_drop(pcm_); }
    int resume() override { return snd_pcm_prepare(pcm_); }

private:
    snd_pcm_t* pcm_;
    std::atomic<bool>& wrote_;
};

class SteadyClock final : public LoopClock {
public:
    LoopTime now() override { return std::chrono::steady_clock::now(); }
    void sleep_for(LoopDuration duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

AlsaOutput::AlsaOutput(PcmHandle pcm, OutputConfig config, std::uint32_t period_frames, std::uint32_t buffer_frames,
               std::shared_ptr<std::atomic<bool>> error_flag)
    : pcm_(std::move(pcm)),
      config_(config),
      period_frames_(period_frames),
      buffer_frames_(buffer_frames),
      error_flag_(std::move(error_flag)),
      mixer_(std::make_unique<Mixer>()),
      limiter_(config.rate) {}

AlsaOutput::~AlsaOutput() { close(); }

// Does nothing when the thread already exists or the PCM is closed, so an output cannot be started
// again after close().
void AlsaOutput::start() {
    if (!thread_.joinable() && pcm_) thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

// The thread works on the raw PCM pointer, so it is stopped and joined before the PCM is dropped
// and freed. Dropping cuts off queued samples at once. A second call, such as the destructor's
// after an explicit close, finds no thread to join and no PCM.
std::vector<std::shared_ptr<VoiceState>> AlsaOutput::close() {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    if (pcm_) snd_pcm_drop(pcm_.get());
    pcm_.reset();
    return mixer_->take_voices();
}

std::optional<std::string> AlsaOutput::unplayable() const {
    const int error = lasting_error_.load(std::memory_order_acquire);
    if (error == 0) return std::nullopt;
    return snd_strerror(error);
}

void AlsaOutput::run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "vesperly-sound");
    const LoopShape shape{config_.rate, period_frames_, buffer_frames_,
                          config_.channels * bytes_per_sample(config_.format)};
    std::vector<float> mono(period_frames_);
    AlsaPort port(pcm_.get(), wrote_);
    SteadyClock clock;
    LoopHooks hooks;
    hooks.render = [&](std::span<unsigned char> block) {
        const bool sounding = mixer_->mix(mono, config_.rate);
        // The limiter works on the finished mono mix, so the peaks of summed voices are held down
        // while the samples are still floats, before conversion to the device's format.
        limiter_.process(mono);
        convert_samples(mono, config_.channels, config_.format, block);
        return sounding;
    };
    // Passing the stop token lets close() end the wait while there is no voice.
    hooks.wait_for_sound = [&] { mixer_->wait_for_voices(stop); };
    // Each reported error raises the flag shared with the opener; only a lasting one is also kept,
    // and that is what unplayable() reads.
    hooks.on_error = [this](int error, bool lasting) {
        if (lasting) lasting_error_.store(error, std::memory_order_release);
        error_flag_->store(true, std::memory_order_relaxed);
    };
    hooks.stop = [&stop] { return stop.stop_requested(); };
    run_output_loop(shape, port, clock, hooks);
}

Opened open_device(const std::string& name, std::shared_ptr<std::atomic<bool>> error_flag) {
    quiet_alsa();
    snd_pcm_t* raw = nullptr;
    // Without SND_PCM_NONBLOCK, opening a device that is in use could wait for it; the flag also
    // makes the later writes non-blocking.
    if (const int error = snd_pcm_open(&raw, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK); error < 0) {
        return {nullptr, snd_strerror(error)};
    }
    PcmHandle pcm(raw);
    const std::optional<OutputConfig> preferred = default_config(pcm.get());
    if (!preferred) return {nullptr, "it offers no sample format, channel count and rate to play with"};

    // Gives the handle away only when configure succeeds, so a refused configuration leaves the
    // PCM here for the next try. After a success `pcm` is empty, which is why both callers return
    // at once.
    auto start = [&](const OutputConfig& config, std::optional<std::uint32_t> buffer) -> std::unique_ptr<AlsaOutput> {
        const std::optional<Negotiated> got = configure(pcm.get(), config, buffer);
        if (!got) return nullptr;
        return std::make_unique<AlsaOutput>(std::move(pcm), config, got->period_frames, got->buffer_frames,
                                            error_flag);
    };

    if (auto opened = start(*preferred, buffer_frames(preferred->rate))) return {std::move(opened), {}};
    for (const ConfigRange& range : supported_ranges(pcm.get())) {
        for (std::uint32_t rate : fallback_rates(range)) {
            // With no fixed buffer here, a device that refused the exact size above can still play
            // with one near 100 ms.
            if (auto opened = start(OutputConfig{range.channels, rate, range.format}, std::nullopt)) {
                return {std::move(opened), {}};
            }
        }
    }
    return {nullptr, "none of the configurations it offers could be set up"};
}

}  // namespace audio::backend
