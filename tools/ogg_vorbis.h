#pragma once

#include <filesystem>
#include <string>

#include "synth.h"

namespace synth {

// Encodes mono samples at 48 kHz as an OGG Vorbis file (variable bit rate at `quality`,
// -0.1 .. 1.0) and returns whether the file was written. The stream carries exactly the
// given number of samples.
bool write_ogg_vorbis(const std::filesystem::path& path, const Buffer& samples, float quality,
                      const std::string& title);

}  // namespace synth
