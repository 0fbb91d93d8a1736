/*
 * Stands in for sound devices: what is opened here gets a mixer that no thread drives, and the
 * test pulls sound out of it by hand. Opening a device creates one shared line, held both by the
 * output handed to the caller and by the list kept here, so the mixer can still be examined after
 * the output is destroyed. Playing advances the started, unclosed lines by a number of 48 kHz
 * frames and turns the device's current settings into stalls or failed writes. Looking for new
 * sounds works on the line opened last and uses up what it renders.
 */
#include "recording_outputs.h"

#include <algorithm>
#include <utility>

#include "audio/backend/output_loop.h"

namespace testing_support {

struct RecordingOutputs::Line {
    std::shared_ptr<audio::backend::Mixer> mixer = std::make_shared<audio::backend::Mixer>();
    std::string device;
    std::uint32_t rate = 48000;
    std::shared_ptr<std::atomic<bool>> error_flag;
    bool started = false;
    bool closed = false;
    bool failed_writes = false;
    std::uint64_t mixed = 0;  // frames at the output's rate
    std::uint64_t heard = 0;  // frames at 48 kHz
    std::uint64_t stalled = 0;  // frames at 48 kHz since the device last took any
};

namespace {

using Line = RecordingOutputs::Line;

class RecordingOutput final : public audio::backend::Output {
public:
    explicit RecordingOutput(std::shared_ptr<Line> line) : line_(std::move(line)) {}
    ~RecordingOutput() override { line_->closed = true; }
    void start() override { line_->started = true; }
    std::vector<std::shared_ptr<audio::backend::VoiceState>> close() override {
        // The voices leave with the caller, so a later look at this line's mixer finds just what
        // was added after the close.
        line_->closed = true;
        return line_->mixer->take_voices();
    }
    audio::backend::Mixer& mixer() override { return *line_->mixer; }
    const audio::backend::Mixer& mixer() const override { return *line_->mixer; }
    std::uint32_t rate() const override { return line_->rate; }
    std::optional<std::string> unplayable() const override {
        if (!line_->failed_writes) return std::nullopt;
        return std::string("Input/output error");
    }

private:
    std::shared_ptr<Line> line_;
};

}  // namespace

std::vector<audio::backend::Device> RecordingOutputs::list() {
    std::vector<audio::backend::Device> listed;
    for (const Device& d : devices) {
        if (d.listed) listed.push_back({d.name, d.description, audio::backend::Direction::Playback});
    }
    return listed;
}

std::unique_ptr<audio::backend::Output> RecordingOutputs::open(const audio::backend::Device& device,
                                                               std::shared_ptr<std::atomic<bool>> error_flag) {
    const auto it = std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.name == device.name; });
    if (it == devices.end() || !it->listed || !it->opens) return nullptr;
    auto line = std::make_shared<Line>();
    line->device = it->name;
    line->rate = it->rate;
    line->error_flag = std::move(error_flag);
    lines_.push_back(line);
    ++opened_;
    return std::make_unique<RecordingOutput>(std::move(line));
}

std::vector<std::vector<float>> RecordingOutputs::new_sounds(std::size_t length) {
    std::vector<std::vector<float>> sounds;
    if (lines_.empty()) return sounds;
    audio::backend::Mixer& mixer = *lines_.back()->mixer;
    std::vector<std::shared_ptr<audio::backend::VoiceState>> voices = mixer.take_voices();
    for (const auto& voice : voices) {
        // Voices already reported are told apart by pointer; keeping the shared pointers in seen_
        // means a freed voice's address cannot come back as a new one and be skipped.
        if (std::find(seen_.begin(), seen_.end(), voice) != seen_.end()) continue;
        seen_.push_back(voice);
        std::vector<float> samples(length, 0.0f);
        voice->render(samples, 48000);
        sounds.push_back(std::move(samples));
    }
    // take_voices emptied the mixer, so the voices, old and new, have to go back or the output
    // would fall silent.
    mixer.adopt(std::move(voices));
    return sounds;
}

std::vector<float> RecordingOutputs::play(std::size_t frames) {
    std::vector<float> heard(frames, 0.0f);
    for (const std::shared_ptr<Line>& line : lines_) {
        const auto device =
            std::find_if(devices.begin(), devices.end(), [&](const Device& d) { return d.name == line->device; });
        if (line->closed || !line->started || device == devices.end()) continue;
        if (device->stalls) {
            // The output thread tells a stall that lasts as a device that takes no writes.
            line->stalled += frames;
            if (audio::backend::duration_of(line->stalled, 48000) >= audio::backend::kStallLimit) {
                line->failed_writes = true;
                line->error_flag->store(true);
            }
            continue;
        }
        line->stalled = 0;
        // As many frames at the output's rate as bring it level with the 48 kHz frames heard.
        const std::uint64_t heard_to = line->heard + frames;
        // Worked out from the running totals, not per call, so rounding does not add up: at 44100,
        // two calls of 100 frames mix 91 and then 92, together the 183 due for 200.
        const std::uint64_t mixed_to = heard_to * line->rate / 48000;
        // The spare element keeps the block non-empty and is left out of the span mixed, so a size
        // of 1 means no frame was due, as when one frame is asked for at 44100.
        std::vector<float> block(static_cast<std::size_t>(mixed_to - line->mixed) + 1, 0.0f);
        line->mixer->mix(std::span<float>(block.data(), block.size() - 1), line->rate);
        if (!device->listed || !device->takes_writes) {
            line->failed_writes = true;
            line->error_flag->store(true);
        } else if (block.size() > 1) {
            // Back to 48 kHz by the nearest earlier frame: only which sounds sound matters here.
            for (std::size_t i = 0; i < frames; ++i) {
                const std::uint64_t at = (line->heard + i) * line->rate / 48000 - line->mixed;
                // The clamp matters below 48 kHz: the first 13 frames at 44100 mix 11, and the
                // 13th asks for index 11 when the last is 10.
                heard[i] += block[std::min<std::size_t>(static_cast<std::size_t>(at), block.size() - 2)];
            }
        }
        line->mixed = mixed_to;
        line->heard = heard_to;
    }
    // Closed outputs are done with, but for the last one opened, which new_sounds looks at.
    const std::shared_ptr<Line> last = lines_.empty() ? nullptr : lines_.back();
    std::erase_if(lines_, [&](const std::shared_ptr<Line>& l) { return l->closed && l != last; });
    return heard;
}

}  // namespace testing_support
