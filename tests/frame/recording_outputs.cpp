/*
 * Gives tests a sound output that keeps every mixer it opens, so that voices can be examined
 * instead of heard. Opening stores a shared mixer and hands the same one to the returned output;
 * the sound code then fills it, and new_sounds reads the newest mixer.
 */
#include "recording_outputs.h"

#include <algorithm>
#include <utility>

namespace testing_support {

namespace {

class RecordingOutput final : public audio::backend::Output {
public:
    explicit RecordingOutput(std::shared_ptr<audio::backend::Mixer> mixer) : mixer_(std::move(mixer)) {}
    void start() override {}
    std::vector<std::shared_ptr<audio::backend::VoiceState>> close() override { return mixer_->take_voices(); }
    audio::backend::Mixer& mixer() override { return *mixer_; }
    const audio::backend::Mixer& mixer() const override { return *mixer_; }

private:
    std::shared_ptr<audio::backend::Mixer> mixer_;
};

}  // namespace

std::vector<audio::backend::Device> RecordingOutputs::list() {
    return {{"recording", "Recording output", audio::backend::Direction::Playback}};
}

std::unique_ptr<audio::backend::Output> RecordingOutputs::open(const audio::backend::Device&,
                                                               std::shared_ptr<std::atomic<bool>>) {
    mixers_.push_back(std::make_shared<audio::backend::Mixer>());
    return std::make_unique<RecordingOutput>(mixers_.back());
}

std::vector<std::vector<float>> RecordingOutputs::new_sounds(std::size_t length) {
    std::vector<std::vector<float>> sounds;
    if (mixers_.empty()) return sounds;
    audio::backend::Mixer& mixer = *mixers_.back();
    // The voices are taken out to be rendered and given back by adopt below; without that step
    // they would stop existing for the mixer after the first look.
    std::vector<std::shared_ptr<audio::backend::VoiceState>> voices = mixer.take_voices();
    for (const auto& voice : voices) {
        if (std::find(seen_.begin(), seen_.end(), voice) != seen_.end()) continue;
        // Holding the pointer keeps the voice alive, so its address cannot be reused by a later
        // voice that would then be skipped as seen.
        seen_.push_back(voice);
        std::vector<float> samples(length, 0.0f);
        voice->render(samples, 48000);
        sounds.push_back(std::move(samples));
    }
    mixer.adopt(std::move(voices));
    return sounds;
}

}  // namespace testing_support
