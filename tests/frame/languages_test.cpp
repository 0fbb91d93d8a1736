// The views in the program's other languages: in the smallest window (360 × 600) no caption is
// wider than its button, and no item or text leaves the card, row or window its layout gave it,
// in any view of any language; in German the views work as they do in English, by their German
// captions, and what they write stays language-neutral.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../language.h"
#include "../unit/alarm_builder.h"
#include "a11y/tree.h"
#include "fits.h"
#include "harness.h"
#include "i18n/messages.h"
#include "i18n/text.h"
#include "lists/undo.h"
#include "record/record.h"
#include "settings/document.h"
#include "ui/kit/utf8.h"
#include "unicode_text.h"
#include "stopwatch/stopwatch.h"
#include "ui/timers/timer_editor.h"

namespace {

using testing_support::Harness;
using testing_support::HarnessFonts;
using testing_support::Language;

const ImVec2 kSmallest{360.0f, 600.0f};

// Timers idle, running and finished, alarms once and on some days.
settings::Settings full(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    const model::TimerState states[] = {model::TimerState::Idle, model::TimerState::Running, model::TimerState::Finished};
    for (std::uint64_t i = 0; i < 3; ++i) {
        model::Timer t;
        t.id = i + 1;
        t.label = "Tea";
        t.total_secs = 5400;
        t.remaining_secs = 600;
        t.state = states[i];
        t.created_at = 1736164800;
        s.timers.push_back(t);
    }
    s.next_timer_id = 4;
    using testing_support::alarm;
    s.alarms = {alarm(1, 7, 30, {}), alarm(2, 18, 5, {true, false, true, false, true, false, false}, false),
                alarm(3, 9, 0, testing_support::kEveryDay)};
    s.next_alarm_id = 4;
    return s;
}

void settle(Harness& h) {
    for (int i = 0; i < 4; ++i) h.frame();
}

// The alarm at 07:30 rings.
void ring(Harness& h) {
    h.platform().wall_epoch = testing_support::local_time("2025-01-06 07:29:58") - static_cast<std::int64_t>(h.platform().now + 1.0);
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
        {"Alarms, no wake-up", full(2), [](Harness& h) { h.app().run.computer_wakes_for_alarms = false; }},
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
            // Nor is any text of the program cut short with an ellipsis (the fixture's own texts
            // are short); the texts that end with one are whole.
            const std::string whole[] = {_("Reading the history\u2026"), _("Writing the file\u2026")};
            for (const auto& text : h.items().texts()) {
                if (text.text.find("\u2026") == std::string::npos) continue;
                if (std::find(std::begin(whole), std::end(whole), text.text) != std::end(whole)) continue;
                ADD_FAILURE() << code << ", " << view.name << ": the text \"" << text.text << "\" is cut";
            }
        }
    }
}

// Every character the catalogues write their texts with has a glyph at every size and weight the
// views draw captions at: Latin and Cyrillic ones baked from Inter with the atlas, Han and kana
// from the system's fonts between frames, none left to the "?" of a missing glyph.
TEST(Languages, EveryCharacterOfACatalogueIsDrawnAtEverySizeAndWeight) {
    namespace kit = ui::kit;
    struct Bake {
        kit::Family family;
        std::vector<float> sizes;
    };
    const std::vector<Bake> bakes = {{kit::Family::Proportional, {11, 12, 13, 14, 15, 16, 18, 20, 22, 24}},
                                     {kit::Family::Medium, {11, 13, 15, 16, 17, 18, 24}},
                                     {kit::Family::SemiBold, {20, 22}}};
    for (const char* code : {"de", "pl", "ru", "ja", "zh_CN"}) {
        const Language language({{"LANGUAGE", code}, {"LANG", "C.UTF-8"}});
        const std::u32string characters = i18n::catalogue_characters();
        ASSERT_FALSE(characters.empty()) << code;
        HarnessFonts fonts;
        std::string text;
        for (const char32_t c : characters) ui::kit::utf8::append(text, c);
        // As a frame draws them: each text noted, its glyphs added between frames.
        std::string scratch;
        for (const Bake& bake : bakes) {
            for (const float size : bake.sizes) fonts.fonts.prepare(fonts.fonts.get(bake.family, size).font, text, scratch);
        }
        fonts.fonts.update_atlas(fonts.atlas);
        for (const Bake& bake : bakes) {
            for (const float size : bake.sizes) {
                ImFont* font = fonts.fonts.get(bake.family, size).font;
                const std::string_view shown = fonts.fonts.prepare(font, text, scratch);
                std::string missing;
                for (const char32_t c : testing_support::code_points(shown)) {
                    if (c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) {
                        ui::kit::utf8::append(missing, c);
                    }
                }
                EXPECT_EQ(missing, "") << code << " at " << size << " points, family " << static_cast<int>(bake.family);
            }
        }
    }
}

// Latin and Cyrillic letters (and the punctuation) of the catalogues come with the atlas at every
// size, from Inter itself: no fallback font stands in for them, in a button's weight or a
// heading's.
TEST(Languages, LatinAndCyrillicLettersAreBakedFromInter) {
    for (const char* code : {"de", "es", "fr", "it", "nl", "pl", "pt_BR", "ru"}) {
        const Language language({{"LANGUAGE", code}, {"LANG", "C.UTF-8"}});
        std::u32string letters;
        for (const char32_t c : i18n::catalogue_characters()) {
            if (c >= 0x80 && (c < 0x0530 || (c >= 0x2000 && c < 0x2070))) letters += c;
        }
        ASSERT_FALSE(letters.empty()) << code;
        HarnessFonts fonts;
        for (const ui::kit::Family family :
             {ui::kit::Family::Proportional, ui::kit::Family::Medium, ui::kit::Family::SemiBold}) {
            for (const float size : {11.0f, 13.0f, 18.0f, 22.0f, 24.0f}) {
                ImFont* font = fonts.fonts.get(family, size).font;
                for (const char32_t c : letters) {
                    EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                        << code << ": U+" << std::hex << static_cast<unsigned>(c) << std::dec << " at " << size;
                }
            }
        }
    }
}

// The focused item's identity after `tabs` presses of Tab.
ImGuiID focused_after(Harness& h, int tabs) {
    for (int i = 0; i < tabs; ++i) h.press(ImGuiKey_Tab);
    return GImGui->NavId;
}

TEST(Languages, WidgetsKeepTheirIdentityInEveryLanguage) {
    // The Pomodoro tab's controls, one by one: the same identities in English and in German,
    // whatever their captions read.
    std::vector<ImGuiID> english;
    std::vector<std::string> english_captions;
    {
        Harness h(full(0), kSmallest);
        settle(h);
        // Once round every control of the tab, the bars and the navigation.
        for (int i = 0; i < 24; ++i) {
            english.push_back(focused_after(h, 1));
            english_captions.push_back(h.items().focused() != nullptr ? h.items().focused()->caption : "");
        }
    }
    const Language german({{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}});
    HarnessFonts fonts;
    Harness h(full(0), kSmallest, &fonts);
    settle(h);
    bool differs = false;
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(focused_after(h, 1), english[i]) << english_captions[i];
        if (h.items().focused() != nullptr && h.items().focused()->caption != english_captions[i]) differs = true;
    }
    EXPECT_TRUE(differs) << "the captions are German";
}

TEST(Languages, InGermanTheViewsWorkByTheirGermanCaptionsAndWriteWhatEnglishWrites) {
    const Language german({{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}});
    HarnessFonts fonts;
    settings::Settings s;
    s.active_tab = record::kPomodoroTab;
    Harness h(s, ImVec2(420.0f, 820.0f), &fonts);
    settle(h);
    EXPECT_NE(h.items().find_text("Arbeit"), nullptr) << "the activity's name";
    h.click("Starten");
    settle(h);
    EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Running);
    EXPECT_TRUE(h.has("Pausieren")) << "the same button, its other caption";
    h.click("Pausieren");
    EXPECT_EQ(h.app().pomodoro.state, pomodoro::PomodoroState::Paused);

    // A new timer without a label is named in German, as the user reads it.
    h.click("Timer");
    settle(h);
    h.click("+");
    settle(h);
    ASSERT_TRUE(h.has("Hinzufügen"));
    h.click("Hinzufügen");
    settle(h);
    ASSERT_EQ(h.app().timers.size(), 1u);
    EXPECT_EQ(h.app().timers[0].label, "5 Min.");
    EXPECT_NE(h.items().find_text("5 Min."), nullptr);
    ASSERT_TRUE(h.has("Starten"));

    // The alarm editor's days, in German; the document keeps its own names.
    h.click("Wecker");
    settle(h);
    h.click("+");
    settle(h);
    h.click("Sa");
    h.click("So");
    h.click("Hinzufügen");
    settle(h);
    ASSERT_EQ(h.app().alarms.size(), 1u);
    EXPECT_NE(h.items().find_text("Am Wochenende"), nullptr);
    ASSERT_FALSE(h.writes().empty());
    const std::string written = settings::write_document(h.writes().back());
    EXPECT_NE(written.find("\"state\": \"Paused\""), std::string::npos) << written;
    EXPECT_NE(written.find("\"activity\": \"Work\""), std::string::npos);
    EXPECT_NE(written.find("\"state\": \"Idle\""), std::string::npos);
}

TEST(Languages, AScreenReaderReadsTheNamesInTheUsersLanguage) {
    const Language german({{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}});
    HarnessFonts fonts;
    Harness h(full(2), ImVec2(420.0f, 820.0f), &fonts);
    h.read_by_screen_reader();
    settle(h);
    EXPECT_NE(h.node(a11y::Role::PageTab, "Wecker"), nullptr);
    EXPECT_NE(h.node(a11y::Role::PushButton, "Löschen"), nullptr) << "the card's delete button";
    EXPECT_NE(h.node(a11y::Role::PushButton, "Neuer Wecker"), nullptr) << "the + button";
    EXPECT_EQ(h.node(a11y::Role::PushButton, "Delete"), nullptr);
    ring(h);
    settle(h);
    EXPECT_NE(h.node(a11y::Role::Alert, "Wecker 07:30"), nullptr);
}

}  // namespace
