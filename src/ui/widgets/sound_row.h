#pragma once

#include <string>

#include "audio/audio.h"
#include "record/view_state.h"
#include "ui/kit/ui.h"

namespace ui::widgets {

// Where the "Sound" row of an editor plays and asks: the sound output and the level to preview
// at (the alarm volume), and the editor's default sound (Bell for alarms, Glass for timers).
struct SoundRowContext {
    audio::Audio& audio;
    audio::Level level;
    audio::BuiltInSound default_sound;
};

// Gets the row ready for an editor that opens on `sound`: no chooser asked, no path typed, the
// file of the choice (if any) kept among the options while the editor stays open.
void open_sound_row(record::SoundPicker& picker, const std::string& sound);

// The "Sound" row of an editor, bound to `sound` (the choice as the document keeps it): the
// built-in sounds and a chosen file, stepped through with "‹" and "›", each heard briefly as it
// is picked; "Choose file…", which asks the desktop's file chooser, or where none answers offers a
// field for the path; and, for a file that cannot be played, a line that says so.
void sound_row(kit::Ui& ui, record::SoundPicker& picker, std::string& sound, const SoundRowContext& context);

// What the row shows of a choice: the built-in sound's name, or the file's name.
std::string sound_caption(const std::string& sound, audio::BuiltInSound default_sound);

}  // namespace ui::widgets
