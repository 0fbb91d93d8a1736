#pragma once

#include <imgui.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "a11y/tree.h"
#include "audio/sound_library.h"
#include "host/platform.h"
#include "record/record.h"
#include "recording_outputs.h"
#include "settings/settings.h"
#include "ui/kit/fonts.h"
#include "ui/kit/recorder.h"
#include "ui/kit/typing.h"

namespace testing_support {

// The window's side of the frame cycle, played by the test: input time is whatever the test says.
class HeadlessPlatform final : public host::Platform {
public:
    double now = 0.0;
    int repaints = 0;
    std::vector<std::string> opened;
    int textures = 0;
    std::vector<std::uint8_t> last_texture;  // the pixels of the texture made or replaced last
    std::pair<int, int> last_texture_size;   // its width and height
    host::Platform::Sampling last_sampling = host::Platform::Sampling::Filtered;  // of the one made last
    int replaced_textures = 0;

    // The wall clock runs with the input time from `wall_epoch` (Unix seconds at input time 0;
    // by default 2025-01-06 12:00:00 UTC, a Monday), in the process's time zone.
    std::int64_t wall_epoch = 1736164800;
    int attention_requests = 0;
    std::vector<std::pair<std::string, std::string>> notifications;  // summary, body
    std::vector<host::Notice> notices;                                 // the same, whole
    std::vector<host::KeyPress> keys;  // the shortcut keys of the next frame

    double input_time() const override { return now; }
    clocks::WallTime wall_time() const override {
        return clocks::local_wall_time(wall_epoch + static_cast<std::int64_t>(std::floor(now)));
    }
    double wall_fraction() const override { return now - std::floor(now); }
    void request_repaint() override { ++repaints; }
    // The earliest input time a frame was asked for in the last frame (the harness forgets it as
    // the next frame begins).
    std::optional<double> frame_at;
    void request_frame_at(double at) override {
        if (!frame_at || at < *frame_at) frame_at = at;
    }
    void open_url(const std::string& address) override { opened.push_back(address); }
    void request_attention() override { ++attention_requests; }
    void notify(const host::Notice& notice) override {
        notifications.emplace_back(notice.summary, notice.body);
        notices.push_back(notice);
    }
    std::span<const host::KeyPress> key_presses() const override { return keys; }
    // The desktop's file chooser, when a test gives one (none by default: no chooser answers).
    host::Desktop* files = nullptr;
    std::vector<std::string> chooser_titles;
    bool choose_sound_file(const std::string& title) override {
        chooser_titles.push_back(title);
        return files != nullptr && files->choose_sound_file(title);
    }
    std::optional<host::ChosenFile> take_chosen_file() override {
        return files != nullptr ? files->take_chosen_file() : std::nullopt;
    }
    // What the desktop's help with focus says of "Quiet during work" (by default nothing yet).
    std::optional<bool> quiet_available;
    host::FocusKept keep_focus(const host::FocusWanted& wanted) override {
        return {wanted.banners_held, quiet_available, false};
    }
    ImTextureID create_texture(std::span<const std::uint8_t> rgba, int width, int height, Sampling sampling) override {
        last_texture.assign(rgba.begin(), rgba.end());
        last_texture_size = {width, height};
        last_sampling = sampling;
        // Apart from the font atlas (1).
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1000 + ++textures));
    }
    void replace_texture(ImTextureID, std::span<const std::uint8_t> rgba, int width, int height) override {
        last_texture.assign(rgba.begin(), rgba.end());
        last_texture_size = {width, height};
        ++replaced_textures;
    }
};

// Modifiers held with a key.
struct Mods {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

// A font atlas with the program's fonts, built as the shell builds it (no GPU).
struct HarnessFonts {
    ImFontAtlas atlas;
    ui::kit::Fonts fonts;
    explicit HarnessFonts(std::unique_ptr<ui::kit::FontFinder> finder = ui::kit::system_fonts());
};

// Whole frames of the real application with a real ImGui context and the real font atlas, no
// window and no GPU. Pointer and keys are synthetic; interactive items are found by caption.
class Harness {
public:
    // All harnesses share one font atlas, unless a test gives one of its own (for a change that
    // lasts, such as stand-ins used up).
    explicit Harness(const settings::Settings& loaded = {}, ImVec2 size = ImVec2(420.0f, 820.0f),
                     HarnessFonts* own_fonts = nullptr);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    record::VesperlyApp& app() { return *app_; }
    HeadlessPlatform& platform() { return platform_; }
    const ui::kit::Recorder& items() const { return recorder_; }
    // The font atlas and fonts all harnesses of the test program share.
    static ImFontAtlas& atlas();
    static ui::kit::Fonts& fonts();
    void resize(ImVec2 size) { size_ = size; }
    // Called at the end of every frame, clicks and drags included, while its draw data is current.
    std::function<void()> after_frame;

    // Runs one frame `dt` seconds after the previous one.
    void frame(double dt = 1.0 / 60.0);
    // Moves the pointer onto the caption's item of the last frame and clicks it (three frames).
    // Fails the test when there is no such item.
    void click(std::string_view caption, std::size_t nth = 0);
    void click_at(ImVec2 pos);
    void drag(ImVec2 from, ImVec2 to, int steps = 6);
    void scroll_at(ImVec2 pos, float wheel);
    // Typed text, handed to ImGui as the shell hands it on (characters beyond U+FFFF as stand-ins).
    void type(std::string_view text);
    void press_enter();
    // A key pressed for one frame and released in the next. ImGui's keys (Tab, arrows, Enter, ...) go to ImGui; the
    // shortcut keys to the platform, and Space and Escape to ImGui as well, as the shell does.
    void press(ImGuiKey key, Mods mods = {});
    void press(host::Key key, Mods mods = {});
    // A shortcut key that types `text` as well, as the shell hands both on: Alt+3 is the key and
    // the "3" it types, which the text fields never get while Ctrl or Alt is held.
    void press_typing(host::Key key, Mods mods, std::string_view text);
    // What the system clipboard holds; ImGui copies and pastes through the shell's bridge.
    std::string clipboard;
    bool has(std::string_view caption) const { return recorder_.find(caption) != nullptr; }
    // The top bar's "+" shows (an editor's steppers have "+" buttons of their own).
    bool has_add_button() const {
        for (std::size_t n = 0; const auto* item = recorder_.find("+", n); ++n) {
            if (item->max.y <= 64.0f) return true;
        }
        return false;
    }
    const ui::kit::Recorder::Item* item(std::string_view caption, std::size_t nth = 0) const {
        return recorder_.find(caption, nth);
    }

    // From now on a screen reader reads the frames: each builds the accessible tree, and what the
    // reader asked (ask) is done in the next frame.
    void read_by_screen_reader() { reader_ = true; }
    const a11y::Tree& tree() const { return tree_; }
    void ask(a11y::Request request) { asked_.push_back(std::move(request)); }
    // The first node of this role (and name, unless it is empty) in the last frame's tree, or null.
    const a11y::Node* node(a11y::Role role, std::string_view name = {}) const;

    // Where the application's sound goes: no device, nothing heard.
    RecordingOutputs& sound() { return *sound_; }
    // From now on the application plays `library` in place of the recordings compiled in, on
    // outputs of the test's own made afresh, and passes over a failed device by the input time.
    void use_sound_library(audio::SoundLibrary library);

    // Every document the application wrote, in order.
    const std::vector<settings::Settings>& writes() const { return writes_; }

private:
    HarnessFonts* fonts_;
    ImGuiContext* context_ = nullptr;
    HeadlessPlatform platform_;
    ui::kit::Recorder recorder_;
    bool reader_ = false;
    a11y::Tree tree_;
    std::vector<a11y::Request> asked_;
    ImVec2 size_;
    std::vector<settings::Settings> writes_;
    RecordingOutputs* sound_ = nullptr;  // owned by the application's Audio
    std::unique_ptr<record::VesperlyApp> app_;
    ui::kit::TextBridge text_;
};

// Clicks the caption's item, and draws one more frame: the click's frame drew the items before it
// as they were.
void tap(Harness& h, std::string_view caption, std::size_t nth = 0);

// Exactly `seconds` whole seconds of the clocks, one frame each; the first one takes up what the
// short frames of the clicks before it left over.
void run_for(Harness& h, int seconds);

// A document with one idle timer ("Tea", 5 minutes) and one alarm that is off, opening on `tab`.
settings::Settings one_timer_and_alarm_on(std::uint64_t tab);

// The Unix time of a local date and time ("2025-01-06 07:29:58") in the process's zone.
std::int64_t local_time(const char* text);

}  // namespace testing_support
