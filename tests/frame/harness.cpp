/*
 * Runs the app without a window or sound device, so that tests can drive it by input and inspect
 * the result. The input helpers set ImGui's input state and then call frame(), which advances the
 * clock, draws the app, updates the glyph atlas and clears the one-frame input. Items recorded in
 * the last frame are what click() searches, so a frame must have been drawn before anything can be
 * clicked. Unless a harness is given its own fonts, it shares one atlas with the others, and
 * glyphs added by one test remain for later ones. Written documents, sounds and clipboard text
 * stay in memory.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include "app/frame.h"
#include "theme/visuals.h"
#include "ui/kit/ui.h"

namespace testing_support {

namespace {

// Shared by the key map and press_enter(), which sets the key by its index.
constexpr int kEnterKey = 13;

// Key indices of ImGui's keys, as a backend chooses them.
constexpr std::pair<ImGuiKey, int> kKeyMap[] = {
    {ImGuiKey_Tab, 9},        {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39}, {ImGuiKey_UpArrow, 38},
    {ImGuiKey_DownArrow, 40}, {ImGuiKey_Home, 36},      {ImGuiKey_End, 35},        {ImGuiKey_Delete, 127},
    {ImGuiKey_Backspace, 8},  {ImGuiKey_Space, 32},     {ImGuiKey_Enter, kEnterKey}, {ImGuiKey_Escape, 27},
    {ImGuiKey_KeyPadEnter, 271}, {ImGuiKey_A, 65},     {ImGuiKey_C, 67},          {ImGuiKey_V, 86},
    {ImGuiKey_X, 88},         {ImGuiKey_PageUp, 33},    {ImGuiKey_PageDown, 34},         {ImGuiKey_Y, 89},         {ImGuiKey_Z, 90},
};

// One atlas for the whole test program: baking the fonts is the slow part of start-up.
HarnessFonts& shared_fonts() {
    // Built at first use and kept until the program ends, so it outlives every harness that points
    // to it.
    static HarnessFonts fonts;
    return fonts;
}

}  // namespace

// `fonts` is made from `atlas`, which therefore has to be constructed first. Asking for the pixels
// forces the bake; the returned pointer and sizes are not needed.
HarnessFonts::HarnessFonts(std::unique_ptr<ui::kit::FontFinder> finder)
    : fonts(ui::kit::Fonts::add_to_atlas(atlas, 1.0f, std::move(finder))) {
    unsigned char* pixels = nullptr;
    int w = 0;
    int h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
    // Any non-zero value will do, as nothing here renders the texture.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
}

ImFontAtlas& Harness::atlas() { return shared_fonts().atlas; }
ui::kit::Fonts& Harness::fonts() { return shared_fonts().fonts; }

// The text and write callbacks capture `this`, so a harness must stay at one address for its whole
// life. fonts_ has to be set before text_, which is built from it.
Harness::Harness(const settings::Settings& loaded, ImVec2 size, HarnessFonts* own_fonts)
    : fonts_(own_fonts != nullptr ? own_fonts : &shared_fonts()),
      size_(size),
      text_(fonts_->fonts, [this] { return clipboard; }, [this](const std::string& text) { clipboard = text; }) {
    HarnessFonts& shared = *fonts_;
    // A context given an atlas does not own it, so destroying this context leaves the shared fonts
    // intact.
    context_ = ImGui::CreateContext(&shared.atlas);
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Without file names ImGui neither loads nor saves window layout, so no state leaks from one
    // test to the next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    for (const auto& [key, index] : kKeyMap) io.KeyMap[key] = index;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    text_.install(io);
    io.FontDefault = shared.fonts.get(ui::kit::Family::Proportional, ui::kit::kBodySize).font;
    theme::setup_visuals(ImGui::GetStyle());
    auto sound = std::make_unique<RecordingOutputs>();
    // Kept before ownership moves into the app, so that tests can still read the recorded sound.
    // It is valid only while app_ lives.
    sound_ = sound.get();
    app_ = std::make_unique<record::VesperlyApp>(
        loaded, [this](const settings::Settings& s) { writes_.push_back(s); }, std::move(sound));
}

Harness::~Harness() {
    // The app goes first, while the ImGui context and the members its callbacks use still exist.
    app_.reset();
    ImGui::DestroyContext(context_);
}

void Harness::frame(double dt) {
    // ImGui's current context is global, and another harness may have changed it.
    ImGui::SetCurrentContext(context_);
    platform_.now += dt;
    platform_.frame_at.reset();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = size_;
    // ImGui needs a positive frame time. With dt = 0 it is told 1/60 s, while the app's own clock
    // stands still.
    io.DeltaTime = dt > 0.0 ? static_cast<float>(dt) : 1.0f / 60.0f;
    recorder_.clear();
    ImGui::NewFrame();
    std::optional<ui::kit::Accessibility> accessible;
    // The pending requests are moved out, so each is delivered to one frame only.
    if (reader_) accessible.emplace("VESPERLY", size_, std::exchange(asked_, {}));
    {
        // The inner scope ends the Ui before the accessibility tree is taken and before ImGui
        // renders.
        ui::kit::Ui ui(fonts_->fonts, platform_, &recorder_, &text_, accessible ? &*accessible : nullptr);
        program::frame(*app_, ui);
    }
    if (accessible) tree_ = accessible->take_tree();
    ImGui::Render();
    if (after_frame) after_frame();
    // Between frames, as the shell does: glyphs for characters first drawn in this frame.
    if (fonts_->fonts.update_atlas(fonts_->atlas) == ui::kit::AtlasChange::Whole) {
        // Building an atlas resets its texture ID in ImGui, so it is set again. A change to the
        // reserved area alone leaves it as it was.
        fonts_->atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    }
    // Wheel, keys and modifiers last a single frame, which is how a pressed key gets released. The
    // mouse position and button stay until a helper changes them.
    io.MouseWheel = 0.0f;
    for (bool& key : io.KeysDown) key = false;
    io.KeyCtrl = io.KeyAlt = io.KeyShift = false;
    platform_.keys.clear();
}

// An empty name matches any node of the role. The result points into tree_, so it must not be kept
// across a frame that takes a new tree.
const a11y::Node* Harness::node(a11y::Role role, std::string_view name) const {
    for (const a11y::Node& n : tree_.nodes) {
        if (n.role == role && (name.empty() || n.name == name)) return &n;
    }
    return nullptr;
}

// Hover, press and release each get their own frame, because ImGui derives clicks from changes
// between frames.
void Harness::click_at(ImVec2 pos) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
}

void Harness::click(std::string_view caption, std::size_t nth) {
    const auto* found = recorder_.find(caption, nth);
    // A failed assertion returns from click() only; the calling test carries on.
    ASSERT_NE(found, nullptr) << "no item \"" << caption << "\" in the last frame";
    click_at(found->centre());
}

void Harness::drag(ImVec2 from, ImVec2 to, int steps) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = from;
    frame();
    io.MouseDown[0] = true;
    frame();
    // Starts at 1 because the pointer is already at `from`. With 4 steps t runs 0.25, 0.5, 0.75,
    // 1, so the last move lands on `to` before the release.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        io.MousePos = ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        frame();
    }
    io.MouseDown[0] = false;
    frame();
}

void Harness::scroll_at(ImVec2 pos, float wheel) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = pos;
    // The pointer rests there for a frame first, so that the wheel reaches the area under it.
    frame();
    io.MouseWheel = wheel;
    frame();
}

void Harness::type(std::string_view text) {
    ImGui::SetCurrentContext(context_);
    text_.type(ImGui::GetIO(), text);
    frame();
}

void Harness::press(ImGuiKey key, Mods mods) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[io.KeyMap[key]] = true;
    io.KeyCtrl = mods.ctrl;
    io.KeyAlt = mods.alt;
    io.KeyShift = mods.shift;
    frame();
    // The second frame sees the key released and lets the interface show the effect.
    frame();
}

// The key is delivered both ways: Space and Escape through ImGui's key state, and every key
// through the platform's list, which the app reads by itself.
void Harness::press(host::Key key, Mods mods) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (key == host::Key::Space) io.KeysDown[io.KeyMap[ImGuiKey_Space]] = true;
    if (key == host::Key::Escape) io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    io.KeyCtrl = mods.ctrl;
    io.KeyAlt = mods.alt;
    io.KeyShift = mods.shift;
    platform_.keys.push_back({key, mods.ctrl, mods.alt, mods.shift});
    frame();
    frame();
}

void Harness::press_typing(host::Key key, Mods mods, std::string_view text) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (key == host::Key::Escape) io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = true;
    io.KeyCtrl = mods.ctrl;
    io.KeyAlt = mods.alt;
    io.KeyShift = mods.shift;
    platform_.keys.push_back({key, mods.ctrl, mods.alt, mods.shift});
    // The same key press also brings text, as on a real keyboard, along with whether Ctrl or Alt
    // was held.
    text_.type(io, text, mods.ctrl || mods.alt);
    frame();
    frame();
}

void Harness::press_enter() {
    ImGui::GetIO().KeysDown[kEnterKey] = true;
    frame();
}

void tap(Harness& h, std::string_view caption, std::size_t nth) {
    h.click(caption, nth);
    h.frame();
}

// The first frame tops the accumulator up to a whole second: at 0.25 it lasts 0.750001 s, and each
// later frame adds exactly one more. The tiny extra keeps rounding from leaving the sum just below
// a second.
void run_for(Harness& h, int seconds) {
    h.frame(1.0 - h.app().run.tick_accumulator + 1e-6);
    for (int i = 1; i < seconds; ++i) h.frame(1.0);
}

settings::Settings one_timer_and_alarm_on(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    s.timers.push_back(model::Timer{.id = 1,
                                    .label = "Tea",
                                    .total_secs = 300,
                                    .remaining_secs = 300,
                                    .state = model::TimerState::Idle,
                                    .created_at = 1736164800, .sound = ""});
    s.next_timer_id = 2;
    s.alarms.push_back(
        model::Alarm{.id = 1, .hour = 7, .minute = 30, .days = {}, .enabled = false, .label = "", .vibrate = false, .sound = "", .snooze_minutes = 10, .ring_minutes = 10});
    s.next_alarm_id = 2;
    return s;
}

}  // namespace testing_support
