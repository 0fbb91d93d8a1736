/*
 * Maps the program's own terms (scenes, activities, alarm names) to the embedded data that belongs
 * to them. Each function returns a view, not a copy, and an empty view stands for no recording or
 * picture, so callers have to expect one.
 */
#include "assets/assets.h"

#include "assets/embedded.h"

namespace assets {

using pomodoro::Activity;
using pomodoro::SceneId;

Bytes font_inter_regular() { return embedded::font_inter_regular(); }
Bytes font_inter_medium() { return embedded::font_inter_medium(); }
Bytes font_inter_semibold() { return embedded::font_inter_semibold(); }

// The names differ in one place: Visualizer uses the picture called scene_abstract.
Bytes scene_picture(SceneId scene) {
    switch (scene) {
        case SceneId::Visualizer: return embedded::scene_abstract();
        case SceneId::Zen: return embedded::scene_zen();
        case SceneId::Growth: return embedded::scene_growth();
        case SceneId::Fire: return embedded::scene_fire();
    }
    // Reached only by a value outside the cases above, such as one cast from a bad number.
    return {};
}

Bytes music_track(Activity activity) {
    switch (activity) {
        case Activity::Work: return embedded::music_work();
        case Activity::Reading: return embedded::music_reading();
        case Activity::Surfing: return embedded::music_surfing();
        case Activity::Meditation: return embedded::music_meditation();
        case Activity::Study: return embedded::music_study();
        case Activity::DeepWork: return embedded::music_deep_work();
        case Activity::Rest: return embedded::music_rest();
        case Activity::Exercise: return embedded::music_exercise();
    }
    return {};
}

Bytes click_sound(Activity activity) {
    switch (activity) {
        case Activity::Work: return embedded::sound_work();
        case Activity::Reading: return embedded::sound_reading();
        case Activity::Surfing: return embedded::sound_surfing();
        // Deliberately empty: Audio::play_click synthesises a bowl tone for Meditation and does
        // not ask for a recording.
        case Activity::Meditation: return {};
        case Activity::Study: return embedded::sound_study();
        case Activity::DeepWork: return embedded::sound_deep_work();
        case Activity::Rest: return embedded::sound_rest();
        case Activity::Exercise: return embedded::sound_exercise();
    }
    return {};
}

// The name must match exactly, case included: "harp" finds its recording, "Harp" does not. Any
// other name gives an empty view, on which the audio code falls back to a synthesised sound.
Bytes alarm_sound(std::string_view name) {
    if (name == "marimba") return embedded::alarm_marimba();
    if (name == "music_box") return embedded::alarm_music_box();
    if (name == "harp") return embedded::alarm_harp();
    if (name == "sunrise") return embedded::alarm_sunrise();
    return {};
}

// Smallest first; program::tray_icon() keeps this order and drops pictures it cannot decode.
std::array<Bytes, 3> tray_icons() { return {embedded::icon_22(), embedded::icon_32(), embedded::icon_48()}; }

}  // namespace assets
