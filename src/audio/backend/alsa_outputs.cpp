#include <utility>

#include "audio/backend/alsa_output.h"
#include "audio/outputs.h"

namespace audio {

namespace {

class AlsaOutputs final : public Outputs {
public:
    std::vector<backend::Device> list() override { return backend::list_devices(); }
    bool discards(const backend::Device& device) override { return backend::device_discards(device); }
    std::unique_ptr<backend::Output> open(const backend::Device& device,
                                          std::shared_ptr<std::atomic<bool>> error_flag) override {
        backend::Opened opened = backend::open_device(device.name, std::move(error_flag));
        return std::move(opened.output);
    }
};

}  // namespace

std::unique_ptr<Outputs> alsa_outputs() { return std::make_unique<AlsaOutputs>(); }

}  // namespace audio
