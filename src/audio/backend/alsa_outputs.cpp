/*
 * Connects the audio layer's device choice to ALSA and reports to a failure log how each device
 * fares. Listing and the discard test pass straight to the backend. Opening logs its outcome, then
 * wraps the stream in an output that forwards every call and logs a second outcome, about writing,
 * when close() is called.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "audio/backend/alsa_output.h"
#include "audio/outputs.h"

namespace audio {

namespace {

// An output on an ALSA device that tells the failure log, as it closes, whether the device played
// what it was given.
class ToldOutput final : public backend::Output {
public:
    ToldOutput(std::unique_ptr<backend::AlsaOutput> output, diagnostics::FailureLog& failures, std::string what)
        : output_(std::move(output)), failures_(failures), what_(std::move(what)) {}

    void start() override { output_->start(); }
    std::vector<std::shared_ptr<backend::VoiceState>> close() override {
        std::vector<std::shared_ptr<backend::VoiceState>> voices = output_->close();
        // Asked only after the close above, which has stopped the output thread, so the answer can
        // no longer change. A lasting error counts even if earlier writes went through.
        if (const std::optional<std::string> why = output_->unplayable()) {
            failures_.failed(what_, *why);
        } else if (output_->wrote()) {
            // A stream closed before its first write reports neither outcome, since it proved
            // nothing about the device.
            failures_.succeeded(what_);
        }
        return voices;
    }
    backend::Mixer& mixer() override { return output_->mixer(); }
    const backend::Mixer& mixer() const override { return output_->mixer(); }
    std::uint32_t rate() const override { return output_->rate(); }
    std::optional<std::string> unplayable() const override { return output_->unplayable(); }

private:
    std::unique_ptr<backend::AlsaOutput> output_;
    diagnostics::FailureLog& failures_;
    std::string what_;
};

class AlsaOutputs final : public Outputs {
public:
    AlsaOutputs() : failures_(own_failures_.emplace()) {}
    explicit AlsaOutputs(diagnostics::FailureLog& failures) : failures_(failures) {}

    std::vector<backend::Device> list() override { return backend::list_devices(); }
    bool discards(const backend::Device& device) override { return backend::device_discards(device); }
    std::unique_ptr<backend::Output> open(const backend::Device& device,
                                          std::shared_ptr<std::atomic<bool>> error_flag) override {
        backend::Opened opened = backend::open_device(device.name, std::move(error_flag));
        // Built before the result is known because failure and success are reported under the same
        // text.
        const std::string what = fmt::format("the sound device \"{}\" cannot be opened", device.name);
        if (!opened.output) {
            failures_.failed(what, opened.error);
            return nullptr;
        }
        failures_.succeeded(what);
        // The wrapper keeps a reference to the log, so the log must outlive every output opened
        // here.
        return std::make_unique<ToldOutput>(std::move(opened.output), failures_,
                                            fmt::format("the sound device \"{}\" cannot be written to", device.name));
    }

private:
    // Must stay declared before failures_: the default constructor fills it and binds the
    // reference to its content. It stays empty when the caller supplies the log.
    std::optional<diagnostics::FailureLog> own_failures_;
    diagnostics::FailureLog& failures_;
};

}  // namespace

std::unique_ptr<Outputs> alsa_outputs() { return std::make_unique<AlsaOutputs>(); }

std::unique_ptr<Outputs> alsa_outputs(diagnostics::FailureLog& failures) {
    return std::make_unique<AlsaOutputs>(failures);
}

}  // namespace audio
