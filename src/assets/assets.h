#pragma once

#include <span>
#include <string_view>

#include "pomodoro/records.h"

// The data compiled into the executable.
namespace assets {

using Bytes = std::span<const unsigned char>;

Bytes font_inter_regular();
Bytes font_inter_medium();
Bytes font_inter_semibold();

// The PNG picture of a scene.
Bytes scene_picture(pomodoro::SceneId scene);
// The OGG Vorbis background track of an activity.
Bytes music_track(pomodoro::Activity activity);
// The OGG Vorbis click sound of an activity; empty for Meditation, whose sound is synthesised.
Bytes click_sound(pomodoro::Activity activity);
// The OGG Vorbis recording of a built-in alarm sound by its name ("marimba"); empty for those the
// program synthesises.
Bytes alarm_sound(std::string_view name);

}  // namespace assets
