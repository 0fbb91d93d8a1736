#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "alarms/bell.h"
#include "audio/level.h"
#include "history/phase_tracker.h"
#include "lists/undo.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "record/drafts.h"
#include "record/history_window.h"
#include "record/screen.h"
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

// The one object that owns all state of the running program. Its persisted part is the settings
// value it is built from (a saved setting is a member of settings::Settings and a row of the
// document's member table, nothing here); the rest lives for the run: the sound, the clocks'
// bookkeeping, the stopwatch, the ringing alarms, the focus history and the views' scratch values.
class VesperlyApp : public settings::Settings {
public:
    // Where the settings document goes; the shell writes beside the executable, tests elsewhere.
    using Saver = std::function<void(const settings::Settings&)>;

    // The loaded settings, with every running timer paused (time spent while the program was
    // closed is never counted) and the volume clamped to 0..1; `last_saved` holds them as loaded.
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

    std::unique_ptr<audio::Audio> audio;  // the sound output and its voices (never null)

    // Frame-cycle bookkeeping.
    std::optional<settings::Settings> last_saved;
    double last_save_time = 0.0;
    bool save_now = false;
    // The timers may have changed since the autosave last compared them: the clock step took
    // whole seconds out (counting running timers down).
    bool timers_due = true;
    // A frame within the autosave's spacing did not look for changes: the look is due when the
    // spacing ends.
    bool autosave_due = false;
    // A timer counts down, as last looked at: by the clock step whenever it counted the timers
    // down, and by the autosave whenever save_now is set (a timer action of a view sets it).
    bool timers_running = false;
    double last_frame_time = 0.0;
    double tick_accumulator = 0.0;
    std::uint8_t open_dialog = kNoDialog;

    // Start at login: an entry in the desktop's autostart folder, not a member of the document.
    // Whether it is on, as the shell last found it, and a change the settings window asks for,
    // which the shell carries out after the frame.
    bool start_at_login = false;
    std::optional<bool> start_at_login_wanted;

    // The focus history (not persisted here): the file and its thread, null when history is off
    // for the run; which phase runs and since when; the History window's state.
    std::unique_ptr<history::History> history;
    history::PhaseTracker phase_tracker;
    HistoryWindow history_window;

    // Stopwatch (not persisted).
    stopwatch::Stopwatch stopwatch;

    // Alarms as they ring (not persisted): the last wall-clock reading, the days already rung,
    // the alarms ringing or snoozed.
    alarms::AlarmWatch alarm_watch;

    // Scratch state of the views (not persisted).
    std::string timer_search;
    model::TimerFilter timer_filter = model::TimerFilter::All;
    float timer_row_height = 248.0f;  // the tallest timer card of the frame before
    float alarm_row_height = 80.0f;  // the tallest alarm card of the frame before
    // The editors of the Timers and the Alarms tab: New timer / New alarm with the new_ drafts,
    // Edit timer / Edit alarm with the others.
    Editor timer_editor = Editor::None;
    Editor alarm_editor = Editor::None;
    TimerDraft new_timer;
    TimerDraft timer_draft;
    AlarmDraft new_alarm;
    AlarmDraft alarm_draft;
    // The keyboard goes to an editor's first field when it opens, and to the card of the timer or
    // alarm (by id) just added or saved when that is next drawn.
    bool focus_editor = false;
    std::optional<std::uint64_t> focus_timer;
    std::optional<std::uint64_t> focus_alarm;
    // The timer and the alarm deleted last, for "Undo" while their bar shows.
    std::optional<lists::Deleted<model::Timer>> deleted_timer;
    std::optional<lists::Deleted<model::Alarm>> deleted_alarm;
    float scene_tap_time = -10.0f;

private:
    Saver saver_;
};

}  // namespace record
