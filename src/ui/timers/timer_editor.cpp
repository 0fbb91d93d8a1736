/*
 * Runs one editor window for both adding and editing a timer, each with its own draft in
 * app.timers_tab. An open function prepares the sound picker and sets timer_editor;
 * show_timer_editor then draws the matching draft each frame until close_timer_editor sets it back
 * to None. The wheels, presets and label change only the draft, and the timer list changes when
 * the window is confirmed. The edited timer is remembered by id, so it is looked up again on
 * saving and may be gone by then.
 */
#include "ui/timers/timer_editor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "lists/label.h"
#include "record/record.h"
#include "timers/edit.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/editor_window.h"
#include "ui/widgets/sound_row.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kEditorWidth = 280.0f;
constexpr float kPresetGap = 6.0f;
constexpr std::size_t kPresetsPerRow = 4;

// The durations a new timer most often has, a click away.
struct Preset {
    const char* caption;
    std::uint32_t hours, minutes;
};
// Seven entries make a full row of four and a last row of three.
constexpr std::array<Preset, 7> kPresets{{
    {"1 min", 0, 1}, {"3 min", 0, 3}, {"5 min", 0, 5}, {"10 min", 0, 10},
    {"15 min", 0, 15}, {"30 min", 0, 30}, {"1 h", 1, 0},
}};

// Whole seconds since 1970 of the wall clock, 0 before that.
std::int64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0);
}

std::uint32_t total_of(std::uint32_t hours, std::uint32_t minutes, std::uint32_t seconds) {
    // Widened to 64 bits so that large values are clamped rather than wrapped. 23:59:59 gives
    // 86399.
    const std::uint64_t total = std::uint64_t{hours} * 3600 + std::uint64_t{minutes} * 60 + seconds;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
}

model::Timer* find_timer(record::VesperlyApp& app, std::uint64_t id) {
    // The pointer holds only until app.timers next changes, so callers use it at once and do not
    // keep it.
    const auto it = std::find_if(app.timers.begin(), app.timers.end(), [&](const model::Timer& t) { return t.id == id; });
    return it == app.timers.end() ? nullptr : &*it;
}

// The presets in rows of four chips of one width, the last row centred; the chip of the time
// the wheels show is selected. A click sets the wheels.
void presets(kit::Ui& ui, record::TimerDraft& d) {
    // Four chips and three gaps share the width: (280 - 18) / 4 = 65.5, floored to 65 so that the
    // row cannot outgrow it.
    const float width = std::floor((kEditorWidth - kPresetGap * (kPresetsPerRow - 1)) / kPresetsPerRow);
    for (std::size_t first = 0; first < kPresets.size(); first += kPresetsPerRow) {
        auto row = ui.row({kit::kInteractiveHeight, kPresetGap});
        const std::size_t n = std::min(kPresetsPerRow, kPresets.size() - first);
        // Each chip is counted with a gap and the surplus one is given back. In 280 points, three
        // chips leave (280 - 213 + 6) / 2 = 36.5 on the left.
        ui.space(std::max((ui.available().x - (width + kPresetGap) * static_cast<float>(n) + kPresetGap) * 0.5f, 0.0f));
        for (std::size_t i = first; i < first + n; ++i) {
            const Preset& p = kPresets[i];
            // Seconds count too: 0:05:30 selects no chip.
            const bool shown = d.hours == p.hours && d.minutes == p.minutes && d.seconds == 0;
            if (ui.button(p.caption, widgets::chip(width, shown))) {
                d.hours = p.hours;
                d.minutes = p.minutes;
                d.seconds = 0;
            }
        }
    }
}

// The wheels, the presets of a new timer, "Restart" for a timer that has run (it can start again
// from its new total), and the sound it finishes with.
void timer_fields(record::VesperlyApp& app, kit::Ui& ui, record::TimerDraft& d, bool adding) {
    widgets::time_wheels(ui, "timer", d.hours, d.minutes, &d.seconds);
    if (adding) {
        ui.space(4.0f);
        presets(ui, d);
    }
    if (d.has_run) {
        ui.space(4.0f);
        ui.checkbox("timer_restart", d.restart, "Restart");
    }
    ui.space(8.0f);
    widgets::sound_row(ui, app.timers_tab.sound_picker, d.sound,
                       {*app.services.audio, app.alarm_level(), audio::kTimerSound});
}

}  // namespace

void open_new_timer(record::VesperlyApp& app) {
    // Both editors share one sound picker, so it is set up again for the draft about to show.
    widgets::open_sound_row(app.timers_tab.sound_picker, app.timers_tab.new_timer.sound);
    app.timers_tab.timer_editor = record::Editor::New;
    app.focus_editor = true;
}

void open_timer_edit(record::VesperlyApp& app, const model::Timer& timer) {
    record::TimerDraft& d = app.timers_tab.timer_draft;
    d.id = timer.id;
    d.label = lists::label_for_field(timer.label);
    d.label_at_open = d.label;
    // The wheels end at 23:59:59, so a longer timer opens there: 90000 seconds (25 hours) shows as
    // 23:59:59, while 3725 shows as 1:02:05.
    d.hours = std::min<std::uint32_t>(timer.total_secs / 3600, 23);
    d.minutes = timer.total_secs / 3600 > 23 ? 59 : timer.total_secs / 60 % 60;
    d.seconds = timer.total_secs / 3600 > 23 ? 59 : timer.total_secs % 60;
    // Kept so that save_timer_edit can tell whether the wheels still show the time they opened
    // with.
    d.shown_total = total_of(d.hours, d.minutes, d.seconds);
    d.has_run = timer.state != model::TimerState::Idle;
    d.restart = false;
    d.sound = timer.sound;
    widgets::open_sound_row(app.timers_tab.sound_picker, d.sound);
    app.timers_tab.timer_editor = record::Editor::Edit;
    app.focus_editor = true;
}

void show_timer_editor(record::VesperlyApp& app, kit::Ui& ui) {
    if (app.timers_tab.timer_editor == record::Editor::None) return;
    const bool adding = app.timers_tab.timer_editor == record::Editor::New;
    // A reference, so what the window changes stays in the draft from frame to frame.
    record::TimerDraft& d = adding ? app.timers_tab.new_timer : app.timers_tab.timer_draft;
    const widgets::EditorFrame frame{adding ? "New timer" : "Edit timer", adding ? "Add" : "Save", kEditorWidth,
                                     "timer_label"};
    const widgets::EditorOutcome out =
        widgets::editor_window(ui, frame, d.label, app.focus_editor, [&] { timer_fields(app, ui, d, adding); });
    // Confirming comes before closing and reads the draft; closing leaves both drafts as they are.
    if (out.confirm && adding) add_timer(app, unix_now());
    if (out.confirm && !adding) save_timer_edit(app);
    if (out.close) close_timer_editor(app);
}

void close_timer_editor(record::VesperlyApp& app) {
    app.timers_tab.timer_editor = record::Editor::None;
    app.services.audio->stop_preview();
}

bool add_timer(record::VesperlyApp& app, std::int64_t created_at) {
    const record::TimerDraft& d = app.timers_tab.new_timer;
    std::optional<model::Timer> timer =
        timers::make_timer(d.label, total_of(d.hours, d.minutes, d.seconds), created_at, app.next_timer_id);
    // Nothing has been changed yet, so a refused timer leaves the draft and the list untouched.
    if (!timer) return false;
    timer->sound = d.sound;
    // Taken before the timer is moved into the list; the grid uses it to reveal and focus the new
    // card.
    app.timers_tab.focus_timer = timer->id;
    app.timers.push_back(std::move(*timer));
    app.autosave.save_now = true;
    // The label and the wheels start again; the sound stays for the next timer.
    std::string sound = d.sound;
    // d refers to this same draft, so the sound had to be copied out before the reset.
    app.timers_tab.new_timer = {};
    app.timers_tab.new_timer.sound = std::move(sound);
    return true;
}

bool save_timer_edit(record::VesperlyApp& app) {
    const record::TimerDraft& d = app.timers_tab.timer_draft;
    model::Timer* timer = find_timer(app, d.id);
    if (timer == nullptr) return false;
    // Wheels left as they opened keep a duration longer than they can show.
    const std::uint32_t wheels = total_of(d.hours, d.minutes, d.seconds);
    // A 25-hour timer opens at 23:59:59, so shown_total is 86399; if the wheels still give 86399,
    // its 90000 seconds are kept. Any other wheel time replaces the total.
    const std::uint32_t total = wheels == d.shown_total && timer->total_secs > 0 ? timer->total_secs : wheels;
    const timers::TimerChange change{d.label, d.label_at_open, total, d.restart};
    if (!timers::edit_timer(*timer, change)) return false;
    // Set only after edit_timer accepted the change, so that a refused edit does not alter the
    // sound.
    timer->sound = d.sound;
    app.timers_tab.focus_timer = timer->id;
    app.autosave.save_now = true;
    return true;
}

}  // namespace ui
