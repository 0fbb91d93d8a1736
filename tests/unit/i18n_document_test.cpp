// The settings document does not speak the user's language: its member names and the texts of
// its enumerations are the same whatever the locale, and a document written under German reads
// back as it was written under C.
#include <gtest/gtest.h>

#include <locale.h>

#include <string>

#include "../language.h"
#include "settings/document.h"

namespace {

using testing_support::CompiledLocales;
using testing_support::Language;

// A document that uses every enumeration text: each activity in the chain, a cycle in a break,
// timers in every state, an alarm on some days.
settings::Settings every_name() {
    settings::Settings s;
    s.active_tab = 2;
    s.audio_volume = 0.625f;
    s.pomodoro.activity = pomodoro::Activity::DeepWork;
    s.pomodoro.phase = pomodoro::Phase::ShortBreak;
    s.pomodoro.state = pomodoro::PomodoroState::Paused;
    s.pomodoro.scene = pomodoro::SceneId::Zen;
    for (const model::TimerState state : {model::TimerState::Idle, model::TimerState::Running, model::TimerState::Paused,
                                          model::TimerState::Finished}) {
        model::Timer t;
        t.id = s.timers.size() + 1;
        t.label = "Tea";
        t.total_secs = 300;
        t.remaining_secs = 120;
        t.state = state;
        s.timers.push_back(t);
    }
    model::Alarm a;
    a.id = 1;
    a.hour = 7;
    a.minute = 30;
    a.days = {true, false, true, false, true, false, false};
    s.alarms.push_back(a);
    return s;
}

TEST(LanguageNeutralDocument, WrittenUnderGermanAsUnderC) {
    ASSERT_FALSE(CompiledLocales::folder().empty());
    const settings::Settings s = every_name();
    const std::string under_c = settings::write_document(s);
    for (const char* locale : {"de_DE.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8", "de_AT.UTF-8"}) {
        const Language language({{"LANG", locale}, {"LC_ALL", locale}});
        ASSERT_FALSE(i18n::catalogue_language().empty()) << locale << ": no catalogue in use";
        EXPECT_EQ(settings::write_document(s), under_c) << locale;
        // Even with every category of the process's locale the user's (as libraries set it for a
        // moment: SDL does, for its input method): decimal commas stay out of the document.
        const std::string before = ::setlocale(LC_ALL, nullptr);
        ::setlocale(LC_ALL, "");
        EXPECT_EQ(settings::write_document(s), under_c) << locale << " in every category";
        ::setlocale(LC_ALL, before.c_str());
        const std::optional<settings::Settings> read = settings::read_document(under_c);
        ASSERT_TRUE(read.has_value()) << locale;
        EXPECT_EQ(settings::write_document(*read), under_c) << locale;
    }
    EXPECT_NE(under_c.find("\"DeepWork\""), std::string::npos);
    EXPECT_NE(under_c.find("\"ShortBreak\""), std::string::npos);
    EXPECT_NE(under_c.find("\"Paused\""), std::string::npos);
}

}  // namespace
