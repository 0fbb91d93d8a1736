#pragma once

namespace audio::backend {

// Routes alsa-lib's diagnostic messages to a handler that drops them: the program never prints
// anything about sound. Cheap; called before every use of the library.
void quiet_alsa();

}  // namespace audio::backend
