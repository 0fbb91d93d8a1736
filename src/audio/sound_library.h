#pragma once

#include <functional>

#include "assets/assets.h"
#include "audio/sound_choice.h"
#include "pomodoro/records.h"

namespace audio {

// Where the recorded sounds come from: by default the tracks and clips compiled into the program.
// The bytes must stay valid for as long as the Audio that plays them.
struct SoundLibrary {
    std::function<assets::Bytes(pomodoro::Activity)> music = assets::music_track;
    std::function<assets::Bytes(pomodoro::Activity)> click = assets::click_sound;
    // The recorded alarm sounds (empty for those synthesised: Bell and Glass).
    std::function<assets::Bytes(BuiltInSound)> alert = [](BuiltInSound sound) {
        return assets::alarm_sound(sound_key(sound));
    };
};

}  // namespace audio
