/*
 * Replaces alsa-lib's global error handler with an empty function, so its messages vanish.
 */
#include "audio/backend/alsa_quiet.h"

#include <alsa/asoundlib.h>

namespace audio::backend {

namespace {

extern "C" void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa() { snd_lib_error_set_handler(&drop_alsa_message); }

}  // namespace audio::backend
