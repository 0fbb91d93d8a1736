#pragma once

namespace audio {

// What the user set for sound: the volume (0..1) and mute. Kept with the settings; handed to
// Audio wherever it plays.
struct Level {
    float volume = 0.8f;
    bool muted = false;
};

}  // namespace audio
