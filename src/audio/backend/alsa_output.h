#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/backend/limiter.h"
#include "audio/backend/mixer.h"
#include "audio/backend/output.h"
#include "audio/backend/output_config.h"

typedef struct _snd_pcm snd_pcm_t;

namespace audio::backend {

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const;
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// An open playback stream: an ALSA PCM fed from a mixer, through a peak limiter, by an output thread
// of its own ("vesperly-sound"), which start() sets going. Every error the stream reports raises the
// shared error flag; the thread recovers and carries on, and one it cannot recover from makes the
// output unplayable. While the mixer has no voice the stream rests and the thread sleeps, without
// a wake-up, until the next voice comes. close() (or destruction) stops the thread at once and
// closes the PCM.
class AlsaOutput final : public Output {
public:
    AlsaOutput(PcmHandle pcm, OutputConfig config, std::uint32_t period_frames, std::uint32_t buffer_frames,
               std::shared_ptr<std::atomic<bool>> error_flag);
    ~AlsaOutput() override;
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;

    void start() override;
    std::vector<std::shared_ptr<VoiceState>> close() override;

    Mixer& mixer() override { return *mixer_; }
    const Mixer& mixer() const override { return *mixer_; }
    std::uint32_t rate() const override { return config_.rate; }
    std::optional<std::string> unplayable() const override;
    // The stream has taken a write.
    bool wrote() const { return wrote_.load(std::memory_order_acquire); }
    const OutputConfig& config() const { return config_; }
    std::uint32_t buffer_frames() const { return buffer_frames_; }

private:
    void run(std::stop_token stop);

    PcmHandle pcm_;
    OutputConfig config_;
    std::uint32_t period_frames_;
    std::uint32_t buffer_frames_;
    std::shared_ptr<std::atomic<bool>> error_flag_;
    std::atomic<int> lasting_error_{0};  // the error the stream could not be brought back from
    std::atomic<bool> wrote_{false};
    std::unique_ptr<Mixer> mixer_;
    PeakLimiter limiter_;  // output thread only
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

// An output opened on a device, or why none was.
struct Opened {
    std::unique_ptr<AlsaOutput> output;
    std::string error;  // ALSA's text for what went wrong, when there is no output
};

// Opens the named device with its default configuration and the fixed buffer size, falling back to
// its supported configurations. The output is not started.
Opened open_device(const std::string& name, std::shared_ptr<std::atomic<bool>> error_flag);

}  // namespace audio::backend
