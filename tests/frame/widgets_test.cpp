/*
 * Tests widget code in two ways: its arithmetic is called directly with tables of numbers, and the
 * widgets themselves run in real ImGui frames without a window. The frame tests share
 * WidgetFrames, which owns an ImGui context, lays out the test's body in one panel per frame, and
 * records what was laid out. A test sets the body, runs a frame so that items have rectangles,
 * then sends pointer input through further frames and reads the bound values or the recorder. The
 * font atlas is shared by all contexts, while clock, repaint count and recorded items belong to
 * each WidgetFrames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "harness.h"
#include "ui/kit/line_fit.h"
#include "ui/kit/ui.h"
#include "ui/widgets/stepper_row.h"
#include "ui/widgets/time_wheels.h"
#include "ui/widgets/toggle_row.h"
#include "ui/widgets/wheel_motion.h"

namespace {

namespace kit = ui::kit;
namespace widgets = ui::widgets;
using testing_support::HeadlessPlatform;

// ---- the wheel's arithmetic --------------------------------------------------------------------

TEST(WheelArithmetic, WrapsEuclideanOverTheCount) {
    struct Case {
        std::uint32_t value;
        std::int64_t delta;
        std::uint32_t count;
        std::uint32_t expected;
    };
    // The result lies in 0 to count - 1 even for a negative sum: 5 - 7 is -2, and adding 24 gives
    // 22, where the % operator of C++ would leave -2. A value already out of range is brought in
    // as well, so 25 with no delta gives 1.
    const Case cases[] = {
        {23, 1, 24, 0},   {0, -1, 60, 59},  {5, -7, 24, 22},  {7, 0, 24, 7},
        {59, 2, 60, 1},   {25, 0, 24, 1},   {0xFFFFFFFFu, 1, 24, 0},  // the value reads as -1
        {3, 5, 0, 0},                                                 // no values at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widgets::wrap_value(c.value, c.delta, c.count), c.expected)
            << c.value << " + " << c.delta << " mod " << c.count;
    }
}

TEST(WheelArithmetic, WholeRowsRoundHalvesAwayFromZeroAndSaturate) {
    EXPECT_EQ(widgets::whole_rows(0.5f), 1);
    EXPECT_EQ(widgets::whole_rows(-0.5f), -1);
    EXPECT_EQ(widgets::whole_rows(0.49f), 0);
    // Converting NaN or a float beyond the integer's range is undefined in C++, so these inputs
    // need answers of their own: NaN counts as no rows, and huge offsets stop at the integer's
    // limits.
    EXPECT_EQ(widgets::whole_rows(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(widgets::whole_rows(1e20f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(widgets::whole_rows(-1e20f), std::numeric_limits<std::int32_t>::min());
}

TEST(WheelArithmetic, ReleasedDrumSpringsBackBySevenTenthsAndSnapsBelowHalfAPoint) {
    widgets::WheelMotion m{10.0f, 0.0f};
    float expected = 10.0f;
    int frames = 0;
    // Ten points shrink to 10 * 0.7^8 = 0.58 after eight frames; the ninth gives 0.40, which snaps
    // to 0. That frame still returns true because it moved the drum, and only the tenth call
    // returns false, hence nine counted frames.
    while (widgets::move_wheel(m, false, 0.0f, 1.0f / 60.0f)) {
        expected *= 0.7f;
        if (std::fabs(expected) < 0.5f) expected = 0.0f;
        ASSERT_FLOAT_EQ(m.offset, expected);
        // Bounds the loop, so a drum that does not come to rest fails the test instead of hanging
        // it.
        ASSERT_LT(++frames, 20);
    }
    EXPECT_EQ(m.offset, 0.0f);
    EXPECT_EQ(frames, 9);
}

TEST(WheelArithmetic, FlingMovesByTheOldVelocityThenSlowsDown) {
    widgets::WheelMotion m{0.0f, 400.0f};
    EXPECT_TRUE(widgets::move_wheel(m, false, 0.0f, 0.02f));
    // 400 * 0.02 = 8 uses the velocity from before the slowdown; the new velocity of 360 would
    // give 7.2.
    EXPECT_FLOAT_EQ(m.offset, 8.0f);
    EXPECT_FLOAT_EQ(m.velocity, 360.0f);
    // At or below 40 points per second the fling ends and the spring takes over.
    m = {20.0f, 40.0f};
    EXPECT_TRUE(widgets::move_wheel(m, false, 0.0f, 0.02f));
    EXPECT_EQ(m.velocity, 0.0f);
    // The spring acts in the same call that ends the fling: 20 * 0.7 = 14, with no 40 * 0.02
    // added. The factor is 0.7 here too, though this frame is longer than a sixtieth of a second.
    EXPECT_FLOAT_EQ(m.offset, 14.0f);
}

TEST(WheelArithmetic, DragFollowsThePointerAndBlendsTheSpeed) {
    widgets::WheelMotion m{3.0f, 100.0f};
    EXPECT_TRUE(widgets::move_wheel(m, true, 2.0f, 0.02f));
    EXPECT_FLOAT_EQ(m.offset, 5.0f);
    // Two points in 0.02 seconds is a pointer speed of 100 points per second, blended with the old
    // velocity of 100.
    EXPECT_FLOAT_EQ(m.velocity, 0.35f * 100.0f + 0.65f * 100.0f);
}

TEST(WheelArithmetic, WholeRowsOfOffsetTurnTheValueBackwards) {
    widgets::WheelMotion m{40.0f, 0.0f};  // a little more than one row down
    std::uint32_t value = 0;
    // A row is 34 points. 40 / 34 rounds to one row, so the value goes from 0 back to 59 and 40 -
    // 34 = 6 points remain. Moving the drum down brings the lower value to the centre.
    widgets::apply_offset_rows(m, value, 60);
    EXPECT_EQ(value, 59u);
    EXPECT_FLOAT_EQ(m.offset, 6.0f);
    m = {-17.0f, 0.0f};  // exactly half a row up
    // -17 / 34 is -0.5, which rounds away from zero to -1. The value goes forward from 59 to 0,
    // and the offset becomes -17 + 34 = 17, so the drum is drawn in the same place as before.
    widgets::apply_offset_rows(m, value, 60);
    EXPECT_EQ(value, 0u);
    EXPECT_FLOAT_EQ(m.offset, 17.0f);
}

TEST(WheelArithmetic, TypedDigitsMakeANumberUntilAPauseOrOneTheWheelLacks) {
    struct Step {
        std::uint32_t digit;
        double at;
        std::uint32_t shows;
    };
    struct Case {
        const char* name;
        std::uint32_t count;
        std::vector<Step> steps;
    };
    // A digit joins the earlier ones as old * 10 + digit, provided the result is below count: 1
    // then 5 gives 15, but a following 3 would give 153, so 3 stands alone. The times are in
    // seconds; a gap of 0.4 continues the number and one of 1.2 does not.
    const std::vector<Case> cases = {
        {"1 then 5 is 15", 60, {{1, 0.0, 1}, {5, 0.4, 15}}},
        {"a pause starts afresh", 60, {{1, 0.0, 1}, {5, 1.2, 5}}},
        {"a third digit starts afresh", 60, {{1, 0.0, 1}, {5, 0.3, 15}, {3, 0.6, 3}}},
        {"45 is no hour: the 5 starts afresh", 24, {{4, 0.0, 4}, {5, 0.2, 5}}},
        {"23 is an hour", 24, {{2, 0.0, 2}, {3, 0.2, 23}}},
        {"0 then 7 is 7", 60, {{0, 0.0, 0}, {7, 0.2, 7}}},
        {"a clock that went back starts afresh", 60, {{1, 5.0, 1}, {2, 4.0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Carries the number typed so far and its time from step to step, so each case needs a new
        // one.
        widgets::TypedNumber typed;
        for (const Step& step : c.steps) EXPECT_EQ(widgets::type_digit(typed, step.digit, step.at, c.count), step.shows);
    }
}

TEST(WheelArithmetic, RowsFadeWithDistanceDownToFifteenPercent) {
    EXPECT_EQ(widgets::wheel_row_colour(0xF5F5FA, 0.0f), (widgets::RowColour{0xF5, 0xF5, 0xFA, 255}));
    // One row away: fade 0.6, premultiplied.
    EXPECT_EQ(widgets::wheel_row_colour(0x78788C, -34.0f), (widgets::RowColour{72, 72, 84, 153}));
    // Far away the fade stops at 0.15.
    EXPECT_EQ(widgets::wheel_row_colour(0x78788C, 500.0f), (widgets::RowColour{18, 18, 21, 38}));
}

// ---- steppers ----------------------------------------------------------------------------------

TEST(StepperArithmetic, StaysWithinItsRangeWithoutWrapping) {
    struct Case {
        std::uint32_t value, min, max, step, down, up;
    };
    const Case cases[] = {
        {25, 1, 180, 5, 20, 30},
        {1, 1, 180, 5, 1, 6},          // at min "−" stays; a step larger than the value gives min
        {3, 1, 180, 5, 1, 8},
        {180, 1, 180, 5, 175, 180},    // at max "+" stays
        {178, 1, 180, 5, 173, 180},    // less than a step below max becomes max
        {300, 1, 180, 5, 295, 180},    // above the range: "−" steps, "+" pulls in
        {0, 2, 8, 1, 2, 1},            // below the range: "−" pulls in
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 10, 0xFFFFFFF5u, 0xFFFFFFFFu},  // no overflow
    };
    for (const Case& c : cases) {
        // Each function takes only the bound it moves towards, so a value beyond the other bound
        // makes a plain step: 300 goes down to 295, still above 180, and 0 goes up to 1, still
        // below 2.
        EXPECT_EQ(widgets::step_down(c.value, c.min, c.step), c.down) << c.value;
        EXPECT_EQ(widgets::step_up(c.value, c.max, c.step), c.up) << c.value;
    }
}

// ---- the widgets in real frames ----------------------------------------------------------------

// Frames of a single panel holding whatever the test lays out, with synthetic pointer input.
class WidgetFrames {
public:
    WidgetFrames() {
        context_ = ImGui::CreateContext(&shared().atlas);
        // CreateContext leaves an already current context in place, so the new one must be
        // selected before GetIO is used.
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither loads nor saves window settings, so one run cannot
        // affect the next.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(400.0f, 400.0f);
        io.FontDefault = shared().fonts.get(kit::Family::Proportional, kit::kBodySize).font;
    }
    // The atlas was passed in from outside, so ImGui does not free it with the context and later
    // instances can go on using it.
    ~WidgetFrames() { ImGui::DestroyContext(context_); }
    // A copy would destroy the same context a second time.
    WidgetFrames(const WidgetFrames&) = delete;
    WidgetFrames& operator=(const WidgetFrames&) = delete;

    // Called inside the panel on each frame; when empty, the panel stays empty. Whatever it
    // captures by reference must live as long as frames are run.
    std::function<void(kit::Ui&)> body;
    HeadlessPlatform platform;
    // Holds the items of the latest frame only, since frame() clears it first. Read what item()
    // returns before running another frame.
    kit::Recorder items;

    // One frame; returns the repaints the widgets asked for in it.
    int frame() {
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        // ImGui's time step and the platform's clock advance by the same fixed amount, so speeds
        // and pauses do not depend on how fast the test runs.
        io.DeltaTime = 1.0f / 60.0f;
        platform.now += 1.0 / 60.0;
        items.clear();
        const int before = platform.repaints;
        ImGui::NewFrame();
        {
            // The block makes the panel close first and then ui, both before Render, which needs
            // every window to have ended.
            kit::Ui ui(shared().fonts, platform, &items);
            kit::FrameStyle style;
            // Ten points on each side leave 380 of the 400 points for a row that spans the width.
            style.inner_margin = kit::Margin::all(10.0f);
            auto panel = ui.panel("##widgets", ImRect(0.0f, 0.0f, 400.0f, 400.0f), style);
            if (body) body(ui);
        }
        ImGui::Render();
        // A wheel amount counts for the one frame it was set for.
        io.MouseWheel = 0.0f;
        return platform.repaints - before;
    }
    // The first frame lets the widget see the pointer hovering with the button up; the second
    // presses without any movement. Tests that need both in one frame set the input themselves.
    void press(ImVec2 pos) {
        ImGui::GetIO().MousePos = pos;
        frame();
        ImGui::GetIO().MouseDown[0] = true;
        frame();
    }
    void release() {
        ImGui::GetIO().MouseDown[0] = false;
        frame();
    }
    void click_at(ImVec2 pos) {
        press(pos);
        release();
    }
    // Looks the caption up in the latest frame, so one must have run. nth counts from 0 among
    // items with the same caption. A failed assertion leaves only this helper, and the test goes
    // on.
    void click(std::string_view caption, std::size_t nth = 0) {
        const auto* item = items.find(caption, nth);
        ASSERT_NE(item, nullptr) << caption;
        click_at(item->centre());
    }
    // Moves the pressed pointer by `dy` in `steps` equal frames, then releases.
    void drag_by(ImVec2 from, float dy, int steps) {
        press(from);
        for (int i = 1; i <= steps; ++i) {
            // Each position is computed from the start, so rounding does not add up and the last
            // step lands on from.y + dy. With dy = -60 and 2 steps the pointer goes to -30, then
            // -60.
            ImGui::GetIO().MousePos = ImVec2(from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps));
            frame();
        }
        release();
    }
    // The pointer rests at pos for a frame before the wheel turns, so the widget is already
    // hovered.
    void scroll_at(ImVec2 pos, float wheel) {
        ImGui::GetIO().MousePos = pos;
        frame();
        ImGui::GetIO().MouseWheel = wheel;
        frame();
    }
    // Returns a reference, so it cannot use ASSERT. A missing caption records a failure and yields
    // an empty item, static so that the reference stays valid, and the test continues without a
    // null pointer.
    const kit::Recorder::Item& item(std::string_view caption, std::size_t nth = 0) {
        const auto* found = items.find(caption, nth);
        EXPECT_NE(found, nullptr) << caption;
        static const kit::Recorder::Item none{};
        return found != nullptr ? *found : none;
    }

private:
    // The atlas must be declared before the fonts: members are initialised in that order, and the
    // fonts are added to the atlas.
    struct Shared {
        ImFontAtlas atlas;
        kit::Fonts fonts;
        Shared() : fonts(kit::Fonts::add_to_atlas(atlas, 1.0f)) {
            unsigned char* pixels = nullptr;
            int w = 0;
            int h = 0;
            // Asking for the pixels makes ImGui build the atlas, which glyph sizes depend on. The
            // pixels themselves are not used.
            atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        }
    };
    static Shared& shared() {
        static Shared s;
        return s;
    }
    ImGuiContext* context_ = nullptr;
};

// A scope kept past its frame (here: a row moved into something that outlives the frame) would
// lay out the rest of the frame, and the window's end, in the wrong place.
TEST(LayoutStack, AFrameThatEndsWithAScopeOpenStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "debug builds only";
#else
    // This style runs the test binary anew for the child process instead of continuing from a
    // fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The frames are created inside the statement, so the broken layout exists only in the child
    // process that dies. The scope in kept outlives the body and is still open when the panel
    // ends.
    EXPECT_DEATH(
        {
            WidgetFrames frames;
            std::optional<kit::Scope> kept;
            frames.body = [&](kit::Ui& ui) { kept.emplace(ui.row()); };
            frames.frame();
        },
        "layout stack not at its base");
    WidgetFrames frames;
    frames.body = [](kit::Ui& ui) { auto row = ui.row(); };
    frames.frame();  // every scope closed: no complaint
#endif
}

TEST(ToggleRow, SpansTheWidthAndFlipsItsValueWithTheSelectedLookWhileOn) {
    WidgetFrames f;
    bool mute = true;
    f.body = [&](kit::Ui& ui) { ui::widgets::toggle_row(ui, "Mute", mute); };
    f.frame();
    const auto& on = f.item("Mute");
    EXPECT_TRUE(on.selected);
    // The panel's 400 points less the two margins of 10.
    EXPECT_FLOAT_EQ(on.max.x - on.min.x, 380.0f);
    EXPECT_FLOAT_EQ(on.max.y - on.min.y, 44.0f);
    f.click("Mute");
    EXPECT_FALSE(mute);
    // Lays the row out again from the flipped value before its look is read.
    f.frame();
    EXPECT_FALSE(f.item("Mute").selected);
}

TEST(StepperRow, ButtonsClampAndTheValueBoxShowsMinusClicksAtOnce) {
    WidgetFrames f;
    std::uint32_t work = 7;
    std::uint32_t rounds = 2;
    f.body = [&](kit::Ui& ui) {
        widgets::stepper_row(ui, "Work", work, 1, 180, 5, "min");
        widgets::stepper_row(ui, "Rounds", rounds, 2, 8, 1, "");
    };
    f.frame();
    // Each row has its own pair of buttons.
    ASSERT_EQ(f.items.count("\u2212"), 2u);
    ASSERT_EQ(f.items.count("+"), 2u);
    const auto& minus = f.item("\u2212");
    EXPECT_GE(minus.max.x - minus.min.x, 52.0f);
    EXPECT_GE(minus.max.y - minus.min.y, 46.0f);
    // The value box sits between the buttons: 56 points plus the two gaps.
    EXPECT_FLOAT_EQ(f.item("+").min.x - minus.max.x, 56.0f + 2.0f * kit::kItemSpacing);

    // The caption is the minus sign U+2212, not the ASCII hyphen, and must match what the row
    // draws. With index 0 this is the Work row: 7 - 5 = 2, and the next click stops at 1.
    f.click("\u2212");
    EXPECT_EQ(work, 2u);
    f.click("\u2212");
    EXPECT_EQ(work, 1u) << "a step past min stops at min";
    f.click("\u2212", 1);
    EXPECT_EQ(rounds, 2u) << "at min nothing changes";
    // Six clicks take the value from 2 to 8; the other four must leave it there.
    for (int i = 0; i < 10; ++i) f.click("+", 1);
    EXPECT_EQ(rounds, 8u) << "clamped at max";
    EXPECT_EQ(work, 1u) << "the other row is untouched";
}

class TimeWheelFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // The body reads the fixture's members on each frame, so a test can replace it or watch
        // the values change. Running frames here gives centre() rectangles to find before the
        // first input.
        f.body = [this](kit::Ui& ui) { widgets::time_wheels(ui, "t", hours, minutes, &seconds); };
        f.frame();
        f.frame();
    }
    ImVec2 centre(std::string_view wheel) { return f.item(wheel).centre(); }

    WidgetFrames f;
    // Hours start at their last value and minutes at their first, so a single step forward or
    // back, respectively, already tests wrapping.
    std::uint32_t hours = 23;
    std::uint32_t minutes = 0;
    std::uint32_t seconds = 30;
};

TEST_F(TimeWheelFrames, RowHoldsThreeWheelsAndTwoColonsSixPointsApart) {
    const auto& h = f.item("t_h");
    const auto& s = f.item("t_s");
    EXPECT_FLOAT_EQ(h.max.x - h.min.x, 68.0f);
    // Five rows of 34 points.
    EXPECT_FLOAT_EQ(h.max.y - h.min.y, 170.0f);
    // Three wheels of 68 points, two colons of 10 and four gaps of 6: 204 + 20 + 24 = 248. With
    // two wheels it is 136 + 10 + 12 = 158.
    EXPECT_FLOAT_EQ(s.max.x - h.min.x, 248.0f);
    // Without seconds there is no third wheel.
    f.body = [this](kit::Ui& ui) { widgets::time_wheels(ui, "t", hours, minutes, nullptr); };
    f.frame();
    EXPECT_FALSE(f.items.find("t_s"));
    EXPECT_FLOAT_EQ(f.item("t_m").max.x - f.item("t_h").min.x, 158.0f);
}

TEST_F(TimeWheelFrames, ClickingRowsStepsByTheirDistanceFromTheCentre) {
    const ImVec2 c = centre("t_m");
    f.click_at(c);
    EXPECT_EQ(minutes, 0u) << "the centre row changes nothing";
    // Rows are 34 points high, so this is the next row and -68 is two rows up: 1 - 2 wraps to 59.
    f.click_at(ImVec2(c.x, c.y + 34.0f));
    EXPECT_EQ(minutes, 1u);
    f.click_at(ImVec2(c.x, c.y - 68.0f));
    EXPECT_EQ(minutes, 59u) << "two rows up, wrapping";
    f.click_at(ImVec2(c.x, c.y + 34.0f));
    EXPECT_EQ(minutes, 0u);
    EXPECT_EQ(hours, 23u);
    EXPECT_EQ(seconds, 30u);
}

TEST_F(TimeWheelFrames, PointerThatMovesAndPressesInOneFrameClicksWithoutDragging) {
    // A quick click (a touch screen, a remote desktop): the pointer arrives on the row below the
    // centre of the minutes wheel in the very frame the button goes down, then lets go.
    const ImVec2 c = centre("t_m");
    // Parks the pointer off the wheels, so that the next frame's pointer movement is the whole
    // jump onto the wheel. Taken as a drag, that jump would turn the drum by several rows.
    ImGui::GetIO().MousePos = ImVec2(390.0f, 390.0f);
    f.frame();
    ImGui::GetIO().MousePos = ImVec2(c.x, c.y + 34.0f);
    ImGui::GetIO().MouseDown[0] = true;
    f.frame();
    f.release();
    // The limits turn a drum that does not settle into a failure. The count is not reset before
    // the second wait, so its limit of 60 covers both waits together.
    int settling = 0;
    while (f.frame() > 0) ASSERT_LT(++settling, 30);
    EXPECT_EQ(minutes, 1u) << "one row below the centre, not a fling";
    EXPECT_EQ(hours, 23u);
    EXPECT_EQ(seconds, 30u);

    // The same from above: moving up onto the wheel and pressing two rows above the centre.
    ImGui::GetIO().MousePos = ImVec2(c.x, 395.0f);
    f.frame();
    ImGui::GetIO().MousePos = ImVec2(c.x, c.y - 68.0f);
    ImGui::GetIO().MouseDown[0] = true;
    f.frame();
    f.release();
    while (f.frame() > 0) ASSERT_LT(++settling, 60);
    EXPECT_EQ(minutes, 59u);
}

TEST_F(TimeWheelFrames, ScrollingStepsOncePerFrameWhateverTheAmount) {
    // Only the sign matters: -3 steps back once, from 0 to 59, and 0.2 steps forward once.
    f.scroll_at(centre("t_m"), -3.0f);
    EXPECT_EQ(minutes, 59u);
    f.scroll_at(centre("t_m"), 0.2f);
    EXPECT_EQ(minutes, 0u);
    f.scroll_at(ImVec2(centre("t_m").x, 390.0f), 1.0f);
    EXPECT_EQ(minutes, 0u) << "only while the pointer is over the wheel";
}

TEST_F(TimeWheelFrames, SlowDragUpByOneRowSelectsTheNextValue) {
    f.drag_by(centre("t_h"), -34.0f, 60);  // slow enough not to fling
    // After whole rows are taken off, at most half a row remains, and 17 * 0.7^10 is below 0.5, so
    // the spring needs about ten frames; thirty leave room.
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_EQ(hours, 0u);
    f.drag_by(centre("t_h"), 34.0f, 60);
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_EQ(hours, 23u);
    EXPECT_EQ(f.frame(), 0) << "at rest the wheel asks for no frames";
}

TEST_F(TimeWheelFrames, ShortDragSpringsBackWithoutChangingTheValue) {
    f.press(centre("t_s"));
    // 10 points, one every other frame (ImGui keeps the pointer on whole points), slow enough
    // not to fling.
    for (int i = 1; i <= 20; ++i) {
        // Ten points in all stay below the 17 at which the offset would round to a row, so the
        // value must not change.
        if (i % 2 == 1) ImGui::GetIO().MousePos.y += 1.0f;
        EXPECT_GT(f.frame(), 0) << "dragging repaints";
    }
    f.release();
    int settling = 0;
    while (f.frame() > 0) ASSERT_LT(++settling, 30);
    EXPECT_GT(settling, 3) << "the drum eases back over several frames";
    EXPECT_EQ(seconds, 30u);
}

TEST_F(TimeWheelFrames, FastFlickKeepsTurningAfterRelease) {
    // Thirty points per frame is 1800 points per second, far above the 40 at which a fling ends.
    // Dragging up raises the value.
    f.drag_by(centre("t_s"), -60.0f, 2);
    const std::uint32_t at_release = seconds;
    int moving = 0;
    while (f.frame() > 0) ASSERT_LT(++moving, 200);
    EXPECT_GT(seconds, at_release) << "the fling carried the drum further";
    // The drag alone covers 60 / 34 = 1.8 rows, about two values, which would give 32; reaching 35
    // takes the fling.
    EXPECT_GE(seconds, 35u);
}

}  // namespace

namespace {

// ---- lines cut to a width ------------------------------------------------------------------------

TEST(LineFit, CutsWhereACharacterStartsAndDropsTheSpaceBeforeTheEllipsis) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t most_bytes;  // what "fits": the candidate's length in bytes
        std::string expected;
    };
    // The ellipsis is 3 bytes, so "Green tea" needs 9 + 3 = 12. The accented letter would need 6 +
    // 3 = 9, one more than allowed, and goes as a whole. The family emoji is 18 bytes and fits at
    // 21. With room for 2 bytes the ellipsis is returned although it does not fit. The last
    // literal is split because a hex escape would take "cd" as further digits.
    const Case cases[] = {
        {"words", "Green tea with honey", 12, "Green tea\u2026"},
        {"the space before the cut goes", "Green tea with honey", 13, "Green tea\u2026"},
        {"an accent stays on its letter", "Cafe\u0301 au lait", 8, "Caf\u2026"},
        {"an emoji sequence stays whole", "\U0001F468\u200D\U0001F469\u200D\U0001F467 home", 12, "\u2026"},
        {"an emoji sequence that fits", "\U0001F468\u200D\U0001F469\u200D\U0001F467 home", 21,
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026"},
        {"nothing fits", "Tea", 2, "\u2026"},
        {"a start that fits whole still ends with the ellipsis", "Tea", 6, "Tea\u2026"},
        {"bytes that are not UTF-8", std::string("ab\xFF\xFE" "cd"), 7, std::string("ab\xFF\xFE") + "\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t asked = 0;
        // Bytes stand in for the measured width, so the cuts can be checked without a font.
        const std::string cut = kit::cut_with_ellipsis(c.text, [&](std::string_view candidate) {
            ++asked;
            return candidate.size() <= c.most_bytes;
        });
        EXPECT_EQ(cut, c.expected);
        // Twenty characters allow 21 places to cut, which halving narrows to one in about five
        // questions.
        EXPECT_LE(asked, 6u) << "halving, not trying every length";
    }
}

TEST(LineFit, LooksAtNoMoreCharactersThanCouldShow) {
    EXPECT_EQ(kit::characters_that_could_show(300.0f, 14.0f), 109u);
    // The count is held between 8 and 4096 whatever the width. Zero width at zero size has no
    // usable ratio and also gives 8.
    EXPECT_EQ(kit::characters_that_could_show(1.0e9f, 14.0f), 4096u);
    EXPECT_EQ(kit::characters_that_could_show(1.0f, 14.0f), 8u);
    EXPECT_EQ(kit::characters_that_could_show(0.0f, 0.0f), 8u);
}

TEST(Digits, TabularDigitsTakeOneWidthWhateverTheNumber) {
    WidgetFrames f;
    ImVec2 ones, zeros, ones_plain, zeros_plain;
    // Text is measured through a Ui, which exists only during a frame, so the sizes are carried
    // out by reference. The last argument asks for tabular digits.
    f.body = [&](kit::Ui& ui) {
        ones = ui.text_size("11:11.11", 64.0f, kit::Family::Proportional, true);
        zeros = ui.text_size("00:00.00", 64.0f, kit::Family::Proportional, true);
        ones_plain = ui.text_size("11:11.11", 64.0f);
        zeros_plain = ui.text_size("00:00.00", 64.0f);
    };
    f.frame();
    EXPECT_FLOAT_EQ(ones.x, zeros.x);
    EXPECT_LT(ones_plain.x, zeros_plain.x) << "Inter's own digits are proportional";
    EXPECT_GE(ones.x, zeros_plain.x) << "every digit gets the widest digit's cell";
}

// A short fill keeps to the track's rounded left end instead of sticking out of it.
TEST(ProgressBar, AShortFillStaysInsideTheRoundedTrack) {
    WidgetFrames f;
    ImRect track;
    f.body = [&](kit::Ui& ui) {
        ui.progress_bar(0.02f, kit::rgb(kit::palette::kAccent));
        track = ui.last_rect();
    };
    f.frame();
    const float r = track.GetHeight() * 0.5f;
    int checked = 0;
    // The draw data stays valid from Render until the next NewFrame, so it must be read before
    // another frame runs.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            // Keeps vertices of the accent colour, comparing without alpha, and drops those under
            // half opacity, such as the transparent outer edge ImGui adds for smoothing.
            if ((v.col & 0x00FFFFFF) != (kit::rgb(kit::palette::kAccent) & 0x00FFFFFF) || (v.col >> 24) < 0x80) continue;
            ++checked;
            const ImVec2 centre(track.Min.x + r, track.GetCenter().y);
            // Left of this centre the track's edge is a half circle of radius r, so the distance
            // from the centre is the limit there; the 0.6 allows for smoothing.
            if (v.pos.x < centre.x) {
                EXPECT_LE(std::hypot(v.pos.x - centre.x, v.pos.y - centre.y), r + 0.6f);
            }
            EXPECT_LE(v.pos.x, track.Min.x + track.GetWidth() * 0.02f + 0.6f);
        }
    }
    // Without this the test would pass if no vertex matched the colour.
    EXPECT_GT(checked, 3);
}

}  // namespace
