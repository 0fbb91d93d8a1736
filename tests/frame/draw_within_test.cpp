// A frame's draw data narrowed to its damaged rectangles draws what the whole draw data draws
// there, and nothing elsewhere: checked on the commands of real frames against the renderer's
// scissor boxes and the pixels each triangle may touch.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "harness.h"
#include "redraw/draw_within.h"
#include "redraw/picture_memory.h"

using testing_support::Harness;

namespace {

// A list's commands copied by value, beside a pointer to the live list. Narrowing rewrites the
// command buffer in place, so the copy has to be taken first. Vertices and indices are not copied;
// the checks read them from the live list.
struct ListCopy {
    const ImDrawList* list;
    std::vector<ImDrawCmd> commands;
};

std::vector<ListCopy> copy_lists(const ImDrawData& draw) {
    std::vector<ListCopy> lists;
    for (int n = 0; n < draw.CmdListsCount; ++n) {
        const ImDrawList* list = draw.CmdLists[n];
        lists.push_back({list, std::vector<ImDrawCmd>(list->CmdBuffer.begin(), list->CmdBuffer.end())});
    }
    return lists;
}

// True when cutting r to the area changes nothing.
bool inside(const redraw::PixelRect& r, const redraw::PixelRect& area) { return redraw::intersection(r, area) == r; }

// `first` is a position in the whole index buffer, so the caller has already added the command's
// IdxOffset. The index found there counts from the command's VtxOffset: with an offset of 100, an
// index of 4 means vertex 104.
redraw::PixelRect triangle(const ImDrawList& list, const ImDrawCmd& cmd, unsigned first, const redraw::Framebuffer& fb) {
    const auto at = [&](unsigned k) {
        return list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(k)])].pos;
    };
    return redraw::triangle_box(at(first), at(first + 1), at(first + 2), fb);
}

// Checks the narrowed lists of `draw` against the whole ones.
void check_narrowed(const ImDrawData& draw, const std::vector<ListCopy>& whole, std::span<const redraw::PixelRect> rects) {
    const redraw::Framebuffer fb = redraw::Framebuffer::of(draw);
    // Counts the lists that still have commands, and so doubles as the expected position in
    // CmdLists. If the second of three lists ends up empty, the first and third must sit at 0 and
    // 1, and the count ends at 2.
    std::size_t kept = 0;
    for (const ListCopy& before : whole) {
        const ImDrawList& list = *before.list;
        const std::vector<ImDrawCmd> pieces(list.CmdBuffer.begin(), list.CmdBuffer.end());
        if (pieces.empty()) continue;
        ASSERT_LT(kept, static_cast<std::size_t>(draw.CmdListsCount));
        EXPECT_EQ(draw.CmdLists[kept++], &list) << "the lists kept, in their order";

        // Callbacks stay, in order; every piece comes from one command, in the commands' order.
        std::vector<std::pair<ImDrawCallback, void*>> callbacks_before;
        std::vector<std::pair<ImDrawCallback, void*>> callbacks_after;
        for (const ImDrawCmd& c : before.commands) {
            if (c.UserCallback != nullptr) callbacks_before.emplace_back(c.UserCallback, c.UserCallbackData);
        }
        // Owners may repeat but not go back. With two damaged rectangles, owners 0, 0, 1 pass,
        // while 0, 1, 0 fail, since a later command would then be painted over by an earlier one.
        std::size_t last_command = 0;
        for (const ImDrawCmd& p : pieces) {
            if (p.UserCallback != nullptr) {
                callbacks_after.emplace_back(p.UserCallback, p.UserCallbackData);
                continue;
            }
            // One past the last command stands for "no owner found".
            std::size_t owner = before.commands.size();
            for (std::size_t c = 0; c < before.commands.size(); ++c) {
                const ImDrawCmd& cmd = before.commands[c];
                // A piece belongs to the command whose index range contains its own. A command at
                // 300 with 300 indices owns a piece at 360 with 60, because 420 is not past 600.
                if (cmd.UserCallback == nullptr && p.IdxOffset >= cmd.IdxOffset &&
                    p.IdxOffset + p.ElemCount <= cmd.IdxOffset + cmd.ElemCount) {
                    owner = c;
                }
            }
            ASSERT_LT(owner, before.commands.size()) << "a piece outside every command";
            EXPECT_GE(owner, last_command) << "pieces keep the order of their commands";
            last_command = owner;
            const ImDrawCmd& cmd = before.commands[owner];
            EXPECT_EQ(p.TextureId, cmd.TextureId);
            EXPECT_EQ(p.VtxOffset, cmd.VtxOffset);
            // Compared as pixel boxes rather than clip rectangles, since the boxes are what
            // decides which pixels are drawn.
            const redraw::PixelRect box = redraw::scissor_box(p.ClipRect, fb);
            EXPECT_TRUE(inside(box, redraw::scissor_box(cmd.ClipRect, fb))) << "a piece draws only where its command does";
            bool in_a_rect = false;
            for (const redraw::PixelRect& r : rects) in_a_rect = in_a_rect || inside(box, r);
            EXPECT_TRUE(in_a_rect) << "a piece draws only inside a damaged rectangle";
        }
        EXPECT_EQ(callbacks_after, callbacks_before);

        // Every triangle that may touch a damaged pixel is drawn there.
        for (const ImDrawCmd& cmd : before.commands) {
            if (cmd.UserCallback != nullptr) continue;
            for (const redraw::PixelRect& r : rects) {
                // The pixels this command may draw inside this rectangle; when there are none, no
                // piece is required for the pair.
                const redraw::PixelRect there = redraw::intersection(redraw::scissor_box(cmd.ClipRect, fb), r);
                if (there.empty()) continue;
                // `i` runs over positions in the index buffer, three to a triangle, and the bound
                // keeps the last step within the command.
                for (unsigned i = cmd.IdxOffset; i + 3 <= cmd.IdxOffset + cmd.ElemCount; i += 3) {
                    // The triangle's box may be larger than the triangle, so this can demand a
                    // triangle that only comes near the damage, but does not excuse one that
                    // reaches it.
                    if (redraw::intersection(triangle(list, cmd, i, fb), there).empty()) continue;
                    bool drawn = false;
                    for (const ImDrawCmd& p : pieces) {
                        // The piece must hold all three indices and have exactly this box: a
                        // smaller one would leave damaged pixels undrawn, and a larger one would
                        // draw outside them.
                        drawn = drawn || (p.UserCallback == nullptr && p.IdxOffset <= i &&
                                          i + 3 <= p.IdxOffset + p.ElemCount &&
                                          redraw::scissor_box(p.ClipRect, fb) == there);
                    }
                    ASSERT_TRUE(drawn) << "a triangle that reaches a damaged rectangle is left out";
                }
            }
        }
    }
    // No further lists may follow the ones matched above.
    EXPECT_EQ(static_cast<std::size_t>(draw.CmdListsCount), kept);
}

// Narrows each frame after the first to what changed since the one before, checks it, and checks
// that the draw data is whole again afterwards.
class Narrowing {
public:
    // Hooks into the harness, so the checks run on the draw data of each frame the test makes. The
    // callback keeps `this`, so the object has to stay alive and in place while frames run; that
    // is why it cannot be copied.
    explicit Narrowing(Harness& h) {
        h.after_frame = [this] {
            ImDrawData& draw = *ImGui::GetDrawData();
            // Called before the early return, so that the memory follows every frame, including
            // those not narrowed. Without damage there is nothing to narrow, and whole damage has
            // no rectangles to narrow to.
            const redraw::Damage damage = memory_.replace(draw);
            if (damage.none() || damage.whole()) return;
            // Lets a test prove that the checks really ran, rather than passing because each frame
            // returned early.
            ++narrowed;
            const std::vector<ListCopy> whole = copy_lists(draw);
            const int count = draw.CmdListsCount;
            ImDrawList** lists = draw.CmdLists;
            {
                // The block sets how long the narrowing lasts: it is checked while `within`
                // exists, and its end gives the commands back, which the assertions below rely on.
                const redraw::DrawWithin within(draw, damage.rects(), scratch_);
                check_narrowed(draw, whole, damage.rects());
            }
            ASSERT_EQ(draw.CmdListsCount, count);
            ASSERT_EQ(draw.CmdLists, lists);
            for (const ListCopy& l : whole) {
                // The size is compared first, so that the indexing below stays in range.
                ASSERT_EQ(l.list->CmdBuffer.Size, static_cast<int>(l.commands.size()));
                for (std::size_t c = 0; c < l.commands.size(); ++c) {
                    // Compares bytes, so offsets, counts, clip rectangles, textures and callbacks
                    // all have to come back unchanged.
                    ASSERT_EQ(std::memcmp(&l.list->CmdBuffer[static_cast<int>(c)], &l.commands[c], sizeof(ImDrawCmd)), 0)
                        << "the commands are given back";
                }
            }
        };
    }
    Narrowing(const Narrowing&) = delete;
    Narrowing& operator=(const Narrowing&) = delete;
    int narrowed = 0;

private:
    redraw::PictureMemory memory_;
    redraw::DrawWithin::Scratch scratch_;
};

settings::Settings on_tab(std::uint64_t tab) {
    settings::Settings s;
    s.active_tab = tab;
    return s;
}

TEST(DrawWithin, TheRunningStopwatch) {
    Harness h(on_tab(record::kStopwatchTab));
    Narrowing narrowing(h);
    for (int i = 0; i < 3; ++i) h.frame();
    h.click("Start");
    // A position outside the window, so that hovering does not add changes to those of the running
    // time.
    ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
    for (int i = 0; i < 30; ++i) h.frame();
    h.click("Lap");
    for (int i = 0; i < 10; ++i) h.frame();
    // The two loops after Start run 40 frames. Asking for 35 leaves room for a few that had no
    // damage or were drawn whole.
    EXPECT_GE(narrowing.narrowed, 35);
}

TEST(DrawWithin, TheAnimatedSceneAndThePointerOverButtons) {
    for (const pomodoro::Activity activity : {pomodoro::Activity::Work, pomodoro::Activity::Meditation,
                                              pomodoro::Activity::Rest, pomodoro::Activity::Exercise}) {
        settings::Settings s = on_tab(record::kPomodoroTab);
        s.pomodoro.activity = activity;
        s.pomodoro.scene = pomodoro::default_scene(activity);
        Harness h(s);
        Narrowing narrowing(h);
        for (int i = 0; i < 3; ++i) h.frame();
        // Twenty steps of 0.07 s take the scene 1.4 s further.
        for (int i = 0; i < 20; ++i) h.frame(0.07);
        // The pointer crosses the controls under the scene, then leaves.
        const auto* start = h.item("Start");
        const auto* reset = h.item("Reset");
        ASSERT_NE(start, nullptr);
        ASSERT_NE(reset, nullptr);
        for (int i = 0; i <= 10; ++i) {
            // Goes from 0 to 1 in eleven positions, both ends included; at i = 5 the pointer is
            // halfway between the two buttons.
            const float f = static_cast<float>(i) / 10.0f;
            ImGui::GetIO().MousePos = ImVec2(start->centre().x + (reset->centre().x - start->centre().x) * f,
                                             start->centre().y);
            h.frame();
        }
        ImGui::GetIO().MousePos = ImVec2(-1.0f, -1.0f);
        h.frame();
        // The frames after the first three are 20 for the scene, 11 for the crossing and 1 for
        // leaving, 32 in all, of which at least 25 must have been narrowed.
        EXPECT_GE(narrowing.narrowed, 25) << static_cast<int>(activity);
    }
}

}  // namespace
