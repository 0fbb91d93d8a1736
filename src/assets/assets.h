#pragma once

#include <array>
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
// The program's icon as PNG pictures at the sizes trays draw it (22, 32 and 48 pixels).
std::array<Bytes, 3> tray_icons();

}  // namespace assets
