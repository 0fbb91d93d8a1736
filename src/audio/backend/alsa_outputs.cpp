#include <optional>
#include <utility>

#include <fmt/format.h>

#include "audio/backend/alsa_output.h"
#include "audio/outputs.h"

namespace audio {

namespace {

class AlsaOutputs final : public Outputs {
public:
    AlsaOutputs() : failures_(own_failures_.emplace()) {}
    explicit AlsaOutputs(diagnostics::FailureLog& failures) : failures_(failures) {}

    std::vector<backend::Device> list() override { return backend::list_devices(); }
    bool discards(const backend::Device& device) override { return backend::device_discards(device); }
    std::unique_ptr<backend::Output> open(const backend::Device& device,
                                          std::shared_ptr<std::atomic<bool>> error_flag) override {
        backend::Opened opened = backend::open_device(device.name, std::move(error_flag));
        const std::string what = fmt::format("the sound device \"{}\" cannot be opened", device.name);
        if (opened.output) {
            failures_.succeeded(what);
        } else {
            failures_.failed(what, opened.error);
        }
        return std::move(opened.output);
    }

private:
    std::optional<diagnostics::FailureLog> own_failures_;
    diagnostics::FailureLog& failures_;
};

}  // namespace

std::unique_ptr<Outputs> alsa_outputs() { return std::make_unique<AlsaOutputs>(); }

std::unique_ptr<Outputs> alsa_outputs(diagnostics::FailureLog& failures) {
    return std::make_unique<AlsaOutputs>(failures);
}

}  // namespace audio
