#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/backend/device_list.h"
#include "audio/backend/limiter.h"
#include "audio/backend/mixer.h"
#include "audio/backend/output_config.h"
#include "audio/backend/selection.h"

typedef struct _snd_pcm snd_pcm_t;

namespace audio::backend {

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const;
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// An open playback stream: an ALSA PCM fed from a mixer, through a peak limiter, by an output thread
// of its own, which start() sets going. Every error the stream reports raises the shared error
// flag; the thread recovers and carries on. close() (or destruction) stops the thread at once and
// closes the PCM.
class Output {
public:
    Output(PcmHandle pcm, OutputConfig config, std::uint32_t period_frames, std::uint32_t buffer_frames,
           std::shared_ptr<std::atomic<bool>> error_flag);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void start();
    // Stops the thread and the stream and hands over the voices it was mixing, each where it stands.
    std::vector<std::shared_ptr<VoiceState>> close();

    Mixer& mixer() { return *mixer_; }
    const Mixer& mixer() const { return *mixer_; }
    const OutputConfig& config() const { return config_; }
    std::uint32_t buffer_frames() const { return buffer_frames_; }

private:
    void run(std::stop_token stop);

    PcmHandle pcm_;
    OutputConfig config_;
    std::uint32_t period_frames_;
    std::uint32_t buffer_frames_;
    std::shared_ptr<std::atomic<bool>> error_flag_;
    std::unique_ptr<Mixer> mixer_;
    PeakLimiter limiter_;  // output thread only
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

// Opens the named device with its default configuration and the fixed buffer size, falling back to
// its supported configurations; none when nothing opens. The output is not started.
std::unique_ptr<Output> open_device(const std::string& name, std::shared_ptr<std::atomic<bool>> error_flag);

struct OpenOutput {
    std::unique_ptr<Output> output;
    std::string key;  // device_key of the device it plays on
};

// Opens an output on the first device of `devices` that may play and opens (open_first with
// open_device and ALSA's own test for discarding devices). Not started.
std::optional<OpenOutput> open_best(const std::vector<Device>& devices, std::shared_ptr<std::atomic<bool>> error_flag,
                                    FailedDevices& failed, double now,
                                    const std::optional<std::string>& ahead_of = std::nullopt);

}  // namespace audio::backend
