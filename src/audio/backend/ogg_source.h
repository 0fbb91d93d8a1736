#pragma once

#include <memory>
#include <span>

#include "audio/backend/source.h"

namespace audio::backend {

// An OGG Vorbis stream decoded from bytes in memory. Only the stream headers are read here, so that
// a stream that cannot be decoded is known at once (nullptr); the audio itself is decoded lazily,
// a few milliseconds at a time, by whoever reads the source (the output thread). Several channels
// are averaged to one. The bytes must outlive the source.
std::unique_ptr<Source> open_ogg(std::span<const unsigned char> bytes);

}  // namespace audio::backend
