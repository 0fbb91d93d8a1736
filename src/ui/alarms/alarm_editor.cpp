#include "ui/alarms/alarm_editor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "alarms/edit.h"
#include "lists/label.h"
#include "record/record.h"
#include "timers/text_fold.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/label_field.h"
#include "ui/widgets/time_wheels.h"

namespace ui {

namespace {

constexpr float kEditorWidth = 300.0f;
constexpr float kDayTextSize = 13.0f;
constexpr float kDayGap = 6.0f;

model::Alarm* find_alarm(record::VesperlyApp& app, std::uint64_t id) {
    const auto it = std::find_if(app.alarms.begin(), app.alarms.end(), [&](const model::Alarm& a) { return a.id == id; });
    return it == app.alarms.end() ? nullptr : &*it;
}

// Seven chips, Monday to Sunday, in the editor's least width: they fit the smallest window.
void day_buttons(kit::Ui& ui, model::Days& days) {
    auto row = ui.row({kit::kInteractiveHeight, kDayGap});
    const float width = std::floor((kEditorWidth - kDayGap * 6.0f) / 7.0f);
    for (std::size_t d = 0; d < days.size(); ++d) {
        kit::ButtonStyle style;
        style.text_size = kDayTextSize;
        style.size = ImVec2(width, 0.0f);
        style.padding = ImVec2(4.0f, 10.0f);
        style.selectable = true;
        style.selected = days[d];
        if (!days[d]) style.text_color = kit::rgb(kit::palette::kSecondary);
        if (ui.button(model::day_name(d), style)) days[d] = !days[d];
    }
}

struct Fields {
    std::string& label;
    std::uint32_t& hour;
    std::uint32_t& minute;
    model::Days& days;
};

// What the window's close button, Cancel, and Add or Save (or Enter in the label field) asked for.
struct Outcome {
    bool open = true;
    bool close = false;
    bool confirm = false;
};

Outcome editor_window(record::VesperlyApp& app, kit::Ui& ui, const char* title, const char* confirm, Fields f) {
    Outcome out;
    auto window = ui.dialog(title, &out.open);
    ui.min_content_width(kEditorWidth);
    if (widgets::label_field(ui, "alarm_label", f.label, app.focus_editor)) out.confirm = out.close = true;
    ui.space(8.0f);
    widgets::time_wheels(ui, "alarm", f.hour, f.minute, nullptr);
    ui.space(8.0f);
    day_buttons(ui, f.days);
    ui.space(12.0f);
    const widgets::ButtonPair pair = widgets::button_pair(ui, "Cancel", confirm);
    if (pair.left) out.close = true;
    if (pair.right) out.confirm = out.close = true;
    return out;
}

void new_alarm_window(record::VesperlyApp& app, kit::Ui& ui) {
    const Outcome out = editor_window(app, ui, "New alarm", "Add",
                                      {app.new_alarm_label, app.new_alarm_hour, app.new_alarm_minute, app.new_alarm_days});
    if (out.confirm) add_alarm(app);
    if (!out.open || out.close) app.alarm_editor = record::Editor::None;
}

void edit_alarm_window(record::VesperlyApp& app, kit::Ui& ui) {
    record::AlarmDraft& d = app.alarm_draft;
    const Outcome out = editor_window(app, ui, "Edit alarm", "Save", {d.label, d.hour, d.minute, d.days});
    if (out.confirm) save_alarm_edit(app);
    if (!out.open || out.close) app.alarm_editor = record::Editor::None;
}

}  // namespace

void open_new_alarm(record::VesperlyApp& app) {
    app.alarm_editor = record::Editor::New;
    app.focus_editor = true;
}

void open_alarm_edit(record::VesperlyApp& app, const model::Alarm& alarm) {
    record::AlarmDraft& d = app.alarm_draft;
    d.id = alarm.id;
    d.label = lists::label_for_field(alarm.label);
    d.label_at_open = d.label;
    // The wheels show 0..23 and 0..59; a stored value out of range starts them at its remainder.
    d.hour = alarm.hour % 24;
    d.minute = alarm.minute % 60;
    d.days = alarm.days;
    app.alarm_editor = record::Editor::Edit;
    app.focus_editor = true;
}

void show_alarm_editor(record::VesperlyApp& app, kit::Ui& ui) {
    switch (app.alarm_editor) {
        case record::Editor::None: break;
        case record::Editor::New: new_alarm_window(app, ui); break;
        case record::Editor::Edit: edit_alarm_window(app, ui); break;
    }
}

void add_alarm(record::VesperlyApp& app) {
    model::Alarm alarm;
    alarm.id = app.next_alarm_id;
    alarm.hour = app.new_alarm_hour;
    alarm.minute = app.new_alarm_minute;
    alarm.days = app.new_alarm_days;
    alarm.enabled = true;
    alarm.label = std::string(timers::trim_white(app.new_alarm_label));
    alarm.vibrate = true;
    app.focus_alarm = alarm.id;
    app.alarms.push_back(std::move(alarm));
    ++app.next_alarm_id;
    app.new_alarm_days = {};
    app.new_alarm_label.clear();
}

bool save_alarm_edit(record::VesperlyApp& app) {
    const record::AlarmDraft& d = app.alarm_draft;
    model::Alarm* alarm = find_alarm(app, d.id);
    if (alarm == nullptr) return false;
    alarms::edit_alarm(*alarm, {d.label, d.label_at_open, d.hour, d.minute, d.days}, app.alarm_watch.rung);
    app.focus_alarm = alarm->id;
    return true;
}

}  // namespace ui
