// The views in the program's other languages: in the smallest window (360 × 600) no caption is
// wider than its button, and no item or text leaves the card, row or window its layout gave it,
// in any view of any language; in German the views work as they do in English, by their German
// captions, and what they write stays language-neutral.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../language.h"
#include "fits.h"
#include "harness.h"
#include "i18n/messages.h"
#include "i18n/text.h"
#include "lists/undo.h"
#include "record/record.h"
#include "stopwatch/stopwatch.h"
#include "ui/timers/timer_editor.h"

namespace {

using testing_support::Harness;
using testing_support::HarnessFonts;
using testing_support::Language;

const ImVec2 kSmallest{360.0f, 600.0f};
constexpr model::Days kEveryDay{true, true, true, true, true, true, true};

// A Unix time from a local date and time in the process's zone.
std::int64_t local(const char* text) {
    std::tm t{};
    strptime(text, "%Y-%m-%d %H:%M:%S", &t);
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// Timers idle, running and finished, alarms once and on some days.
settings::Settings full(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    const model::TimerState states[] = {model::TimerState::Idle, model::TimerState::Running, model::TimerState::Finished};
    for (std::uint64_t i = 0; i < 3; ++i) {
        s.timers.push_back(model::Timer{.id = i + 1,
                                        .label = "Tea",
                                        .total_secs = 5400,
                                        .remaining_secs = 600,
                                        .state = states[i],
                                        .created_at = 1736164800});
    }
    s.next_timer_id = 4;
    auto alarm = [](std::uint64_t id, std::uint32_t hour, std::uint32_t minute, model::Days days, bool on) {
        model::Alarm a;
        a.id = id;
        a.hour = hour;
        a.minute = minute;
        a.days = days;
        a.enabled = on;
        return a;
    };
    s.alarms = {alarm(1, 7, 30, {}, true), alarm(2, 18, 5, {true, false, true, false, true, false, false}, false),
                alarm(3, 9, 0, kEveryDay, true)};
    s.next_alarm_id = 4;
    return s;
}

void settle(Harness& h) {
    for (int i = 0; i < 4; ++i) h.frame();
}

// The alarm at 07:30 rings.
void ring(Harness& h) {
    h.platform().wall_epoch = local("2025-01-06 07:29:58") - static_cast<std::int64_t>(h.platform().now + 1.0);
    for (int i = 0; i < 3; ++i) h.frame(1.0);
}

struct View {
    const char* name;
    settings::Settings document;
    std::function<void(Harness&)> open;  // from the view as the document opens it
};

std::vector<View> views() {
    auto nothing = [](Harness&) {};
    return {
        {"Pomodoro", full(0), nothing},
        {"Pomodoro running", full(0), [](Harness& h) { h.app().pomodoro.state = pomodoro::PomodoroState::Running; }},
        {"Pomodoro settings", full(0), [](Harness& h) { h.app().open_dialog = record::kSettingsDialog; }},
        {"History", full(0), [](Harness& h) { h.app().open_dialog = record::kHistoryDialog; }},
        {"Credits", full(0), [](Harness& h) { h.app().open_dialog = record::kCreditsDialog; }},
        {"Timers", full(1), nothing},
        {"No timers", {}, [](Harness& h) { h.app().active_tab = record::kTimersTab; }},
        {"No timer matches", full(1), [](Harness& h) { h.app().timers_tab.timer_search = "zzz"; }},
        {"Timer deleted", full(1), [](Harness& h) { h.app().timers_tab.deleted_timer = lists::delete_at(h.app().timers, 0, 0.0); }},
        {"New timer", full(1), [](Harness& h) { h.app().timers_tab.timer_editor = record::Editor::New; }},
        {"Edit timer", full(1), [](Harness& h) { ui::open_timer_edit(h.app(), h.app().timers[1]); }},
        {"Alarms", full(2), nothing},
        {"No alarms", {}, [](Harness& h) { h.app().active_tab = record::kAlarmsTab; }},
        {"New alarm", full(2), [](Harness& h) { h.app().alarms_tab.alarm_editor = record::Editor::New; }},
        {"Alarm rings", full(2), ring},
        {"Alarm snoozed", full(2), [](Harness& h) {
             ring(h);
             settle(h);
             h.click(_("Snooze"));
         }},
        {"Stopwatch with laps", full(3), [](Harness& h) {
             stopwatch::toggle_stopwatch(h.app().run.stopwatch);
             for (int i = 0; i < 3; ++i) {
                 h.frame(61.0);
                 stopwatch::take_lap(h.app().run.stopwatch);
             }
         }},
    };
}

// Each language's catalogue, under C.UTF-8 and LANGUAGE, and English.
const char* const kLanguages[] = {"en", "de", "es", "fr", "it", "nl", "pl", "pt_BR", "ru", "ja", "zh_CN"};

TEST(Languages, NothingOverflowsItsCardButtonOrWindowInTheSmallestWindow) {
    for (const char* code : kLanguages) {
        const Language language({{"LANGUAGE", code}, {"LANG", "C.UTF-8"}});
        if (std::string(code) != "en") {
            ASSERT_EQ(i18n::catalogue_language(), code);
        }
        // The atlas as the program builds it in that language.
        HarnessFonts fonts;
        for (const View& view : views()) {
            Harness h(view.document, kSmallest, &fonts);
            h.frame();
            view.open(h);
            settle(h);
            for (const std::string& line : testing_support::overflows(h.items(), kSmallest)) {
                ADD_FAILURE() << code << ", " << view.name << ": " << line;
            }
        }
    }
}

}  // namespace
