#include "audio/backend/source.h"

#include <algorithm>

namespace audio::backend {

std::size_t BufferSource::read(std::span<float> out) {
    const std::size_t n = std::min(out.size(), samples_.size() - position_);
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(position_), n, out.begin());
    position_ += n;
    return n;
}

}  // namespace audio::backend
