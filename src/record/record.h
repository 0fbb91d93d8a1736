#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "alarms/bell.h"
#include "audio/level.h"
#include "history/phase_tracker.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "record/screen.h"
#include "record/view_state.h"
#include "settings/settings.h"
#include "stopwatch/stopwatch.h"

namespace audio {
class Audio;
class Outputs;
}  // namespace audio

namespace history {
class History;
}

namespace record {

// What the record owns for the run besides its state: the sound and the focus history.
struct Services {
    std::unique_ptr<audio::Audio> audio;  // the sound output and its voices (never null)
    // The file and its thread; null when history is off for the run.
    std::unique_ptr<history::History> history;
};

// The autosave's bookkeeping: the document as last written, and when a look for changes is due.
struct Autosave {
    std::optional<settings::Settings> last_saved;
    double last_save_time = 0.0;
    bool save_now = false;  // a view or the clock step asks for a write at the end of the frame
    // The timers may have changed since the autosave last compared them: the clock step took
    // whole seconds out (counting running timers down).
    bool timers_due = true;
    // A frame within the autosave's spacing did not look for changes: the look is due when the
    // spacing ends.
    bool autosave_due = false;
    // A timer counts down, as last looked at: by the clock step whenever it counted the timers
    // down, and by the autosave whenever save_now is set (a timer action of a view sets it).
    bool timers_running = false;
};

// The desktop's help with the user's focus (other players paused, other programs' notifications
// held), as the clock step last asked for it, and what the desktop last told: whether "Quiet
// during work" can be had here (not known until it is asked for) and whether something under way
// wants another step soon.
struct FocusAids {
    bool players_paused = false;
    bool quiet = false;
    std::optional<bool> quiet_available;
    bool settling = false;
};

// The state of the run that no document keeps.
struct RunState {
    // The clocks' input: the previous frame's input time, and the time not yet taken out as
    // whole seconds.
    double last_frame_time = 0.0;
    double tick_accumulator = 0.0;
    stopwatch::Stopwatch stopwatch;
    // Alarms as they ring: the last wall-clock reading, the days already rung, the alarms ringing
    // or snoozed.
    alarms::AlarmWatch alarm_watch;
    // Which phase of the cycle runs and since when, for the focus history.
    history::PhaseTracker phase_tracker;
    // Start at login: an entry in the desktop's autostart folder, not a member of the document.
    // Whether it is on, as the shell last found it, and a change the settings window asks for,
    // which the shell carries out after the frame.
    bool start_at_login = false;
    std::optional<bool> start_at_login_wanted;
    FocusAids focus;
    // What the desktop says of animations, by each source that says anything: the settings
    // portal's org.gnome.desktop.interface enable-animations and the XSETTING
    // Gtk/EnableAnimations. Either one saying no asks for stillness.
    std::optional<bool> portal_animations;
    std::optional<bool> xsettings_animations;
    bool desktop_asks_stillness() const { return portal_animations == false || xsettings_animations == false; }
    // Whether anything can wake the computer from sleep for the next alarm, as the desktop side
    // last found (until it knows, it can); the Alarms tab says so when nothing can.
    bool computer_wakes_for_alarms = true;
};

// The one object that owns all state of the running program. Its persisted part is the settings
// value it is built from (a saved setting is a member of settings::Settings and a row of the
// document's member table, nothing here); the rest lives for the run: the sound, the clocks'
// bookkeeping, the stopwatch, the ringing alarms, the focus history and the views' scratch values,
// each in a group of its own.
class VesperlyApp : public settings::Settings {
public:
    // Where the settings document goes; the shell writes beside the executable, tests elsewhere.
    using Saver = std::function<void(const settings::Settings&)>;

    // The loaded settings, with every running timer paused (time spent while the program was
    // closed is never counted) and the volume clamped to 0..1; `autosave.last_saved` holds them as
    // loaded.
    // The sound plays on `outputs`.
    VesperlyApp(const settings::Settings& loaded, Saver saver, std::unique_ptr<audio::Outputs> outputs);
    ~VesperlyApp();
    VesperlyApp(const VesperlyApp&) = delete;
    VesperlyApp& operator=(const VesperlyApp&) = delete;

    // The persisted part of the record, as a fresh value.
    settings::Settings current_settings() const { return *this; }
    // Whether the persisted part differs from `saved`, found in place without a copy of the
    // record; the timers, the one part that grows large, only when `with_timers`.
    bool differs_from(const settings::Settings& saved, bool with_timers = true) const;
    // The volume and mute the sounds play at.
    audio::Level sound_level() const { return {audio_volume, audio_muted}; }
    // The volume alarms and finished timers ring at: Mute is for the pomodoro's sounds only.
    audio::Level alarm_level() const { return {alarm_volume, false}; }
    // Writes the document (the autosave, and the last write at exit).
    void save(const settings::Settings& s) const;
    // The last write of the settings document, unconditionally.
    void on_exit() const { save(current_settings()); }

    Services services;
    Autosave autosave;
    RunState run;

    // What the views keep between frames (not persisted): the window-wide dialog, the keyboard
    // for an editor that opens (its first field takes it), and each tab's and window's own.
    std::uint8_t open_dialog = kNoDialog;
    bool focus_editor = false;
    PomodoroTab pomodoro_tab;
    TimersTab timers_tab;
    AlarmsTab alarms_tab;
    HistoryWindow history_window;

private:
    Saver saver_;
};

}  // namespace record
