#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "audio/backend/mixer.h"
#include "audio/backend/output_config.h"

typedef struct _snd_pcm snd_pcm_t;

namespace audio::backend {

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const;
};
using PcmHandle = std::unique_ptr<snd_pcm_t, PcmCloser>;

// An open playback stream: an ALSA PCM fed from a mixer by an output thread of its own. Every
// error the stream reports raises the shared error flag; the thread recovers and carries on.
// Destroying the output stops the thread at once and closes the PCM; voices still playing end.
class Output {
public:
    Output(PcmHandle pcm, OutputConfig config, std::uint32_t period_frames, std::uint32_t buffer_frames,
           std::shared_ptr<std::atomic<bool>> error_flag);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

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
    std::jthread thread_;  // last: stopped and joined before the members it uses go
};

struct OpenOutput {
    std::unique_ptr<Output> output;
    std::string key;  // device_key of the device it plays on
};

// Opens the best output device (pick_best) with its default configuration and the fixed buffer
// size, falling back to its supported configurations; none when nothing opens.
std::optional<OpenOutput> open_best(std::shared_ptr<std::atomic<bool>> error_flag);

}  // namespace audio::backend
