#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "alarms/edit.h"
#include "audio/sound_check.h"
#include "history/export_status.h"
#include "history/summary.h"
#include "lists/undo.h"
#include "model/alarm.h"
#include "model/timer.h"
#include "record/screen.h"
#include "timers/edit.h"

namespace record {

// What the views keep between frames (not persisted), tab by tab.

// The fields of the Timers tab's editor, for a new timer ("New timer", which keeps them between
// openings) and for an existing one ("Edit timer", filled from it as it opens).
struct TimerDraft {
    std::uint64_t id = 0;       // the timer edited
    std::string label;
    std::string label_at_open;  // the label field as it opened
    std::uint32_t hours = timers::kNewTimerSecs / 3600;
    std::uint32_t minutes = timers::kNewTimerSecs / 60 % 60;
    std::uint32_t seconds = timers::kNewTimerSecs % 60;
    std::uint32_t shown_total = 0;  // the wheels' duration as they opened (at most 23:59:59)
    bool has_run = false;           // not idle when the editor opened: "Restart" is offered
    bool restart = false;           // run again from the (new) total
    std::string sound;              // as the timer keeps it: empty for the default
};

// The fields of the Alarms tab's editor, for a new alarm ("New alarm") and an existing one
// ("Edit alarm").
struct AlarmDraft {
    std::uint64_t id = 0;  // the alarm edited
    std::string label;
    std::string label_at_open;
    std::uint32_t hour = alarms::kNewAlarmHour;
    std::uint32_t minute = alarms::kNewAlarmMinute;
    model::Days days{};
    alarms::Ringing ringing;
};

// The "Sound" row of an editor between frames: the desktop's file chooser asked, or the path
// field offered where none answered, and what is known of the chosen file.
struct SoundPicker {
    bool choosing = false;    // the chooser is open: its answer is awaited
    bool path_field = false;  // no chooser answered: the path is typed
    std::string typed_path;
    bool path_refused = false;  // the path typed was not a full one
    std::string file;         // the file among the choices while the editor is open
    std::optional<audio::SoundFileCheck> check;  // of the file chosen, as the editor shows it
};

struct PomodoroTab {
    float scene_tap_time = -10.0f;  // input time of the last click on the scene
    // While the scene stands still: the input time it shows, the moment it stopped moving.
    std::optional<double> scene_still_at;
};

struct TimersTab {
    std::string timer_search;
    model::TimerFilter timer_filter = model::TimerFilter::All;
    float timer_row_height = 248.0f;  // the tallest timer card of the frame before
    // The tab's editor: New timer with new_timer, Edit timer with timer_draft.
    Editor timer_editor = Editor::None;
    TimerDraft new_timer;
    TimerDraft timer_draft;
    // The card of the timer (by id) just added or saved takes the keyboard when it is next drawn.
    std::optional<std::uint64_t> focus_timer;
    // The timer deleted last, for "Undo" while its bar shows.
    std::optional<lists::Deleted<model::Timer>> deleted_timer;
    SoundPicker sound_picker;
};

struct AlarmsTab {
    float alarm_row_height = 80.0f;  // the tallest alarm card of the frame before
    // The tab's editor: New alarm with new_alarm, Edit alarm with alarm_draft.
    Editor alarm_editor = Editor::None;
    AlarmDraft new_alarm;
    AlarmDraft alarm_draft;
    std::optional<std::uint64_t> focus_alarm;
    std::optional<lists::Deleted<model::Alarm>> deleted_alarm;
    SoundPicker sound_picker;
};

// The History window between frames: what it shows, and what it takes to keep that current. The
// summary is asked for when the window opens, when a phase was kept while it is open and when
// the local day changes; a frame only picks up what the history's thread has finished.
struct HistoryWindow {
    history::Summary summary;        // the last one the history's thread made
    history::ExportStatus exported;  // the last "Export CSV"
    int picked_day = -1;             // the calendar day chosen with the arrow keys, -1 for none
    bool shown = false;              // the window was on screen in the last frame
    bool stale = false;              // a phase was kept since the summary was asked for
    std::int64_t day = 0;            // the local day the summary was asked for
};

}  // namespace record
