// The "Sound" row of the alarm and timer editors, with "Snooze for" and "Ring for" in the alarm's:
// a sound picked is heard at once and kept, the preview stops with the editor, a file that is gone
// says so, and where no file chooser answers the path is typed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop_side.h"
#include "audio/audio.h"
#include "audio/tones.h"
#include "harness.h"
#include "private_bus.h"

namespace {

using testing_support::Harness;
using namespace std::chrono_literals;

settings::Settings on_tab(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    s.alarm_volume = 0.5f;
    return s;
}

// Frames 10 ms apart until `done`, for at most two seconds: for what comes from off the frame (the
// check of a file, the portal's answer).
bool frames_until(Harness& h, const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
        h.frame();
    }
    return done();
}

// Frames until the editor shows what the check of its file found (a line that moves what is below
// it).
void until_shown(Harness& h, const char* note) {
    EXPECT_TRUE(frames_until(h, [&] { return h.items().find_text(note) != nullptr; })) << note;
}

// Opens the tab's editor with "+" (or an existing item's with its card) and lets it settle.
void open_editor(Harness& h, const char* caption = "+") {
    h.frame();
    h.click(caption);
    for (int i = 0; i < 4; ++i) h.frame();
}

std::vector<float> glass_start(float volume) {
    std::vector<float> s = audio::synthesize(audio::Tone::TimerEnd);
    s.resize(4800);
    for (float& v : s) v *= volume;
    return s;
}

bool same(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) { return std::abs(x - y) <= 1e-6f; });
}

TEST(SoundRow, APickedSoundIsHeardAtTheAlarmVolumeAndKeptWithTheLengths) {
    Harness h(on_tab(record::kAlarmsTab));
    open_editor(h);
    EXPECT_TRUE(h.items().find_text("Bell")) << "the default, shown by its name";
    h.click("\u203A");
    EXPECT_EQ(h.app().alarms_tab.new_alarm.ringing.sound, "glass");
    const std::vector<std::vector<float>> heard = h.sound().new_sounds(4800);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(same(heard[0], glass_start(0.5f))) << "the Glass, at the alarm volume";
    h.click("\u203A");
    EXPECT_EQ(h.app().alarms_tab.new_alarm.ringing.sound, "marimba");
    EXPECT_TRUE(h.app().services.audio->preview_playing());
    h.frame();
    EXPECT_TRUE(h.items().find_text("Marimba"));

    h.click("+", 0);  // Snooze for
    h.click("\u2212", 1);  // Ring for
    h.click("\u2212", 1);
    h.click("Add");
    ASSERT_EQ(h.app().alarms.size(), 1u);
    const model::Alarm& added = h.app().alarms[0];
    EXPECT_EQ(added.sound, "marimba");
    EXPECT_EQ(added.snooze_minutes, 11u);
    EXPECT_EQ(added.ring_minutes, 8u);
    EXPECT_FALSE(h.app().services.audio->preview_playing()) << "the preview stops with the editor";
}

TEST(SoundRow, ThePreviewStopsWhenTheEditorIsCancelledAndTheDefaultIsKeptEmpty) {
    settings::Settings s = on_tab(record::kAlarmsTab);
    model::Alarm alarm;
    alarm.id = 1;
    alarm.hour = 6;
    alarm.enabled = true;
    alarm.sound = "glass";
    s.alarms.push_back(alarm);
    s.next_alarm_id = 2;
    Harness h(s);
    open_editor(h, "edit");
    h.click("\u2039");  // back to the Bell, the alarms' own
    EXPECT_TRUE(h.app().services.audio->preview_playing());
    h.click("Save");
    EXPECT_EQ(h.app().alarms[0].sound, "") << "the default is kept as none";
    EXPECT_FALSE(h.app().services.audio->preview_playing());

    open_editor(h, "edit");
    h.click("\u2039");  // round to the last sound, Sunrise
    EXPECT_EQ(h.app().alarms_tab.alarm_draft.ringing.sound, "sunrise");
    EXPECT_TRUE(h.app().services.audio->preview_playing());
    h.click("Cancel");
    EXPECT_FALSE(h.app().services.audio->preview_playing());
    EXPECT_EQ(h.app().alarms[0].sound, "");

    open_editor(h, "edit");
    h.click("\u203A");
    EXPECT_TRUE(h.app().services.audio->preview_playing());
    h.press(host::Key::Escape);
    EXPECT_EQ(h.app().alarms_tab.alarm_editor, record::Editor::None);
    EXPECT_FALSE(h.app().services.audio->preview_playing()) << "Escape closes it too";
}

TEST(SoundRow, AFileThatIsGoneIsShownAsSuch) {
    settings::Settings s = on_tab(record::kTimersTab);
    s.timers.push_back({1, "Tea", 300, 300, model::TimerState::Idle, 0, "/nowhere/kettle.ogg"});
    s.next_timer_id = 2;
    Harness h(s);
    open_editor(h, "edit");
    EXPECT_TRUE(h.items().find_text("kettle.ogg")) << "the file by its name";
    until_shown(h, "File not found: Glass rings instead");
}

TEST(SoundRow, WithoutAFileChooserThePathIsTyped) {
    Harness h(on_tab(record::kTimersTab));
    open_editor(h);
    h.click("Choose file\u2026");
    EXPECT_EQ(h.platform().chooser_titles, (std::vector<std::string>{"Choose a sound"}));
    h.frame();
    ASSERT_TRUE(h.has("Use")) << "no chooser answered: the path field";
    h.click("Path to a sound file");
    h.type("/home/ana/Music/kettle.mp3");
    h.click("Use");
    EXPECT_EQ(h.app().timers_tab.new_timer.sound, "/home/ana/Music/kettle.mp3");
    h.frame();
    EXPECT_TRUE(h.items().find_text("kettle.mp3"));
    until_shown(h, "File not found: Glass rings instead");
    h.click("Add");
    ASSERT_EQ(h.app().timers.size(), 1u);
    EXPECT_EQ(h.app().timers[0].sound, "/home/ana/Music/kettle.mp3");
}

// "Choose file…" through the desktop's portal on a private session bus: the answer comes back to
// the editor, and the alarm keeps the file.
TEST(SoundRow, ThePortalsFileChooserAnswersAndTheAlarmKeepsThePath) {
    testing_support::PrivateBus bus;
    ASSERT_FALSE(bus.address().empty());
    testing_support::FakeService portal("portal");
    ASSERT_TRUE(portal.ready());
    diagnostics::FailureLog failures([](const std::string&) {});
    program::ProgramClock clock;
    program::DesktopSide side(desktop::Bus::open_session(1s), failures, clock);
    ASSERT_TRUE(side.connected());

    Harness h(on_tab(record::kAlarmsTab));
    h.platform().files = &side;
    h.after_frame = [&] {
        clock.read();
        side.take(h.app(), clock);
    };
    open_editor(h);
    h.click("Choose file\u2026");
    ASSERT_FALSE(h.has("Use")) << "the portal took the request";
    testing_support::Asker asker;
    // The user picks a file once the portal has the request.
    ASSERT_TRUE(frames_until(h, [&] {
        return asker.ask("org.freedesktop.portal.Desktop", "Answer", "us", 0u, "file:///home/ana/Music/Wake%20up.flac") ==
               "true";
    }));
    ASSERT_TRUE(frames_until(h, [&] { return !h.app().alarms_tab.new_alarm.ringing.sound.empty(); }));
    EXPECT_EQ(h.app().alarms_tab.new_alarm.ringing.sound, "/home/ana/Music/Wake up.flac");
    h.frame();
    EXPECT_TRUE(h.items().find_text("Wake up.flac"));
    until_shown(h, "File not found: Bell rings instead");
    h.click("Add");
    ASSERT_EQ(h.app().alarms.size(), 1u);
    EXPECT_EQ(h.app().alarms[0].sound, "/home/ana/Music/Wake up.flac");
    h.after_frame = {};
}

}  // namespace
