/*
 * Draws the window that creates or edits an alarm and writes the result into app.alarms. An open
 * function sets the mode in alarms_tab.alarm_editor, and show_alarm_editor reads that mode to
 * choose a draft: new_alarm, which outlives the window, or alarm_draft, refilled at each opening.
 * The fields change only the draft; the list is touched when the window confirms, through
 * add_alarm or save_alarm_edit. An edited alarm is looked up again by its id, since the draft
 * holds no pointer to it.
 */
#include "ui/alarms/alarm_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "alarms/edit.h"
#include "lists/label.h"
#include "record/record.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/editor_window.h"
#include "ui/widgets/sound_row.h"
#include "ui/widgets/stepper_row.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kEditorWidth = 300.0f;
constexpr float kDayGap = 6.0f;
// The editor without its sound and lengths, title bar to buttons: in a window shorter than that and
// those, they scroll in what height is left (at least enough for the sound's row).
constexpr float kEditorRest = 450.0f;
constexpr float kLeastRinging = 100.0f;

// The pointer leads into app.alarms itself, so use it before an alarm is added or removed; null
// means that no alarm has this id.
model::Alarm* find_alarm(record::VesperlyApp& app, std::uint64_t id) {
    const auto it = std::find_if(app.alarms.begin(), app.alarms.end(), [&](const model::Alarm& a) { return a.id == id; });
    return it == app.alarms.end() ? nullptr : &*it;
}

// Seven chips, Monday to Sunday, in the editor's least width: they fit the smallest window.
void day_buttons(kit::Ui& ui, model::Days& days) {
    auto row = ui.row({kit::kInteractiveHeight, kDayGap});
    // Six gaps of 6 take 36 of the 300, and 264 / 7 is rounded down to 37, so the row takes 295
    // and stays within the editor's width.
    const float width = std::floor((kEditorWidth - kDayGap * 6.0f) / 7.0f);
    for (std::size_t d = 0; d < days.size(); ++d) {
        if (ui.button(model::day_name(d), widgets::chip(width, days[d]))) days[d] = !days[d];
    }
}

// The wheels of the hour and the minute, the days, the sound and how long it snoozes and rings.
void alarm_fields(record::VesperlyApp& app, kit::Ui& ui, record::AlarmDraft& d) {
    widgets::time_wheels(ui, "alarm", d.hour, d.minute, nullptr);
    ui.space(8.0f);
    day_buttons(ui, d.days);
    ui.space(8.0f);
    // A screen 700 high leaves 250 for this part; at 500 the remainder of 50 is raised to 100. The
    // area stays open to the end of the function, so the sound and both steppers scroll together.
    auto ringing = ui.scroll_area("alarm_ringing", std::max(ui.screen_size().y - kEditorRest, kLeastRinging));
    widgets::sound_row(ui, app.alarms_tab.sound_picker, d.ringing.sound,
                       {*app.services.audio, app.alarm_level(), audio::kAlarmSound});
    widgets::stepper_row(ui, "Snooze for", d.ringing.snooze_minutes, model::kMinAlarmMinutes, model::kMaxAlarmMinutes,
                         1, "min");
    widgets::stepper_row(ui, "Ring for", d.ringing.ring_minutes, model::kMinAlarmMinutes, model::kMaxAlarmMinutes, 1,
                         "min");
}

}  // namespace

void open_new_alarm(record::VesperlyApp& app) {
    // The draft is not reset here: add_alarm clears its label and days, while close_alarm_editor
    // leaves them, so an entry that was cancelled is still there at the next opening.
    widgets::open_sound_row(app.alarms_tab.sound_picker, app.alarms_tab.new_alarm.ringing.sound);
    app.alarms_tab.alarm_editor = record::Editor::New;
    app.focus_editor = true;
}

void open_alarm_edit(record::VesperlyApp& app, const model::Alarm& alarm) {
    record::AlarmDraft& d = app.alarms_tab.alarm_draft;
    d.id = alarm.id;
    d.label = lists::label_for_field(alarm.label);
    // Saving hands this copy over beside the edited label, so that edit_alarm gets the text both
    // as it was opened and as it was left.
    d.label_at_open = d.label;
    // The wheels show 0..23 and 0..59; a stored value out of range starts them at its remainder.
    d.hour = alarm.hour % 24;
    d.minute = alarm.minute % 60;
    d.days = alarm.days;
    d.ringing = alarms::ringing_of(alarm);
    widgets::open_sound_row(app.alarms_tab.sound_picker, d.ringing.sound);
    app.alarms_tab.alarm_editor = record::Editor::Edit;
    app.focus_editor = true;
}

void show_alarm_editor(record::VesperlyApp& app, kit::Ui& ui) {
    if (app.alarms_tab.alarm_editor == record::Editor::None) return;
    const bool adding = app.alarms_tab.alarm_editor == record::Editor::New;
    record::AlarmDraft& d = adding ? app.alarms_tab.new_alarm : app.alarms_tab.alarm_draft;
    const widgets::EditorFrame frame{adding ? "New alarm" : "Edit alarm", adding ? "Add" : "Save", kEditorWidth,
                                     "alarm_label"};
    const widgets::EditorOutcome out =
        widgets::editor_window(ui, frame, d.label, app.focus_editor, [&] { alarm_fields(app, ui, d); });
    if (out.confirm && adding) add_alarm(app);
    if (out.confirm && !adding) save_alarm_edit(app);
    if (out.close) close_alarm_editor(app);
}

void close_alarm_editor(record::VesperlyApp& app) {
    app.alarms_tab.alarm_editor = record::Editor::None;
    app.services.audio->stop_preview();
}

void add_alarm(record::VesperlyApp& app) {
    record::AlarmDraft& d = app.alarms_tab.new_alarm;
    model::Alarm alarm = alarms::make_alarm(d.label, d.hour, d.minute, d.days, app.next_alarm_id);
    alarms::set_ringing(alarm, d.ringing);
    // Taken before the alarm is moved into the list; the tab uses the id to bring the new card
    // into view and focus it.
    app.alarms_tab.focus_alarm = alarm.id;
    app.alarms.push_back(std::move(alarm));
    d.days = {};
    d.label.clear();
}

bool save_alarm_edit(record::VesperlyApp& app) {
    const record::AlarmDraft& d = app.alarms_tab.alarm_draft;
    model::Alarm* alarm = find_alarm(app, d.id);
    if (alarm == nullptr) return false;
    alarms::edit_alarm(*alarm, {d.label, d.label_at_open, d.hour, d.minute, d.days}, app.run.alarm_watch.rung);
    alarms::set_ringing(*alarm, d.ringing);
    app.alarms_tab.focus_alarm = alarm->id;
    return true;
}

}  // namespace ui
