// The pixel arithmetic of drawing only what changed: the scissor boxes the toolkit's OpenGL
// renderer sets, the pixels a triangle may touch, and how damaged rectangles are gathered.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "redraw/damage.h"

namespace {

using redraw::Damage;
using redraw::Framebuffer;
using redraw::PixelRect;

Framebuffer framebuffer(float scale, ImVec2 origin, float width_points, float height_points) {
    Framebuffer fb;
    fb.origin = origin;
    fb.scale = ImVec2(scale, scale);
    fb.width = static_cast<int>(width_points * scale);
    fb.height = static_cast<int>(height_points * scale);
    return fb;
}

// Desktop scales users have, a window that is not at the origin of the toolkit's coordinates, and
// sizes that are not whole pixels at the scale.
const Framebuffer kFramebuffers[] = {
    framebuffer(1.0f, {0.0f, 0.0f}, 420.0f, 820.0f),     framebuffer(2.0f, {0.0f, 0.0f}, 420.0f, 820.0f),
    framebuffer(1.25f, {0.0f, 0.0f}, 871.3f, 690.7f),    framebuffer(1.5f, {0.0f, 0.0f}, 360.0f, 600.0f),
    framebuffer(1.75f, {0.0f, 0.0f}, 913.0f, 1021.0f),   framebuffer(3.0f, {0.0f, 0.0f}, 1280.0f, 1024.0f),
    framebuffer(1.0f, {37.5f, -12.25f}, 900.0f, 500.0f), framebuffer(1.333333f, {0.0f, 0.0f}, 640.0f, 480.0f),
};

TEST(RendererBoxes, AClipRectangleMadeForABoxScissorsExactlyThatBox) {
    std::mt19937 random(23);
    for (const Framebuffer& fb : kFramebuffers) {
        std::uniform_int_distribution<int> x(0, fb.width);
        std::uniform_int_distribution<int> y(0, fb.height);
        for (int i = 0; i < 2000; ++i) {
            int x0 = x(random), x1 = x(random), y0 = y(random), y1 = y(random);
            if (x0 > x1) std::swap(x0, x1);
            if (y0 > y1) std::swap(y0, y1);
            const PixelRect box{x0, y0, x1 == x0 ? x0 + 1 : x1, y1 == y0 ? y0 + 1 : y1};
            const PixelRect inside = redraw::intersection(box, fb.all());
            if (inside.empty()) continue;
            ASSERT_EQ(redraw::scissor_box(redraw::clip_for_box(inside, fb), fb), inside)
                << "scale " << fb.scale.x << ", box " << inside.x0 << "," << inside.y0 << " " << inside.x1 << ","
                << inside.y1;
        }
    }
}

TEST(RendererBoxes, ScissorBoxesFollowTheRenderersCuts) {
    const Framebuffer fb = framebuffer(1.0f, {0.0f, 0.0f}, 420.0f, 820.0f);
    // Whole points at scale 1: the box is the rectangle.
    EXPECT_EQ(redraw::scissor_box(ImVec4(16.0f, 100.0f, 404.0f, 600.0f), fb), (PixelRect{16, 100, 404, 600}));
    // Past the window: cut to it.
    EXPECT_EQ(redraw::scissor_box(ImVec4(-10.0f, -10.0f, 500.0f, 900.0f), fb), fb.all());
    // Empty or turned over: nothing drawn.
    EXPECT_TRUE(redraw::scissor_box(ImVec4(50.0f, 50.0f, 50.0f, 80.0f), fb).empty());
    EXPECT_TRUE(redraw::scissor_box(ImVec4(50.0f, 80.0f, 60.0f, 40.0f), fb).empty());
    // Fractions: the corner is cut down, the size is cut down, and the rows are counted from the
    // bottom: 10.5..20.25 wide becomes 10 + 9, rows 5.5..15.75 of 820 become 804.25 → 804, 10 high.
    EXPECT_EQ(redraw::scissor_box(ImVec4(10.5f, 5.5f, 20.25f, 15.75f), fb), (PixelRect{10, 6, 19, 16}));
}

// Every pixel whose centre lies inside the triangle is in its box.
TEST(RendererBoxes, ATrianglesBoxHoldsEveryPixelItCovers) {
    std::mt19937 random(7);
    for (const Framebuffer& fb : kFramebuffers) {
        std::uniform_real_distribution<float> px(-20.0f, static_cast<float>(fb.width) / fb.scale.x + 20.0f);
        std::uniform_real_distribution<float> py(-20.0f, static_cast<float>(fb.height) / fb.scale.y + 20.0f);
        std::uniform_real_distribution<float> near(-6.0f, 6.0f);
        for (int i = 0; i < 300; ++i) {
            const ImVec2 a(px(random), py(random));
            const ImVec2 b(a.x + near(random), a.y + near(random));
            const ImVec2 c(a.x + near(random), a.y + near(random));
            const PixelRect box = redraw::triangle_box(a, b, c, fb);
            const auto to_pixels = [&](ImVec2 p) {
                return ImVec2((p.x - fb.origin.x) * fb.scale.x, (p.y - fb.origin.y) * fb.scale.y);
            };
            const ImVec2 pa = to_pixels(a), pb = to_pixels(b), pc = to_pixels(c);
            const auto edge = [](ImVec2 p, ImVec2 q, ImVec2 r) {
                return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
            };
            for (int y = 0; y < fb.height; ++y) {
                const float cy = static_cast<float>(y) + 0.5f;
                if (cy < std::min({pa.y, pb.y, pc.y}) - 1.0f || cy > std::max({pa.y, pb.y, pc.y}) + 1.0f) continue;
                const int from = std::max(0, static_cast<int>(std::min({pa.x, pb.x, pc.x})) - 2);
                const int to = std::min(fb.width, static_cast<int>(std::max({pa.x, pb.x, pc.x})) + 3);
                for (int x = from; x < to; ++x) {
                    const ImVec2 centre(static_cast<float>(x) + 0.5f, cy);
                    const float e0 = edge(pa, pb, centre), e1 = edge(pb, pc, centre), e2 = edge(pc, pa, centre);
                    const bool inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
                    if (!inside || edge(pa, pb, pc) == 0.0f) continue;
                    ASSERT_TRUE(x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1)
                        << "pixel " << x << "," << y << " outside its triangle's box";
                }
            }
        }
    }
}

TEST(RendererBoxes, ABrokenTriangleDamagesEverything) {
    const Framebuffer fb = kFramebuffers[0];
    EXPECT_EQ(redraw::triangle_box(ImVec2(NAN, 1.0f), ImVec2(2.0f, 2.0f), ImVec2(3.0f, 1.0f), fb), fb.all());
    EXPECT_TRUE(redraw::triangle_box(ImVec2(-1e30f, -1e30f), ImVec2(-1e30f, -2e30f), ImVec2(-3e30f, 0.0f), fb).empty());
}

bool overlap(const PixelRect& a, const PixelRect& b) { return !redraw::intersection(a, b).empty(); }

TEST(DamageRects, OverlappingAndNeighbouringRectanglesAreJoinedDistantOnesKept) {
    struct Case {
        const char* what;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    };
    const Case cases[] = {
        {"one", {{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
        {"empty ones add nothing", {{10, 10, 10, 20}, {5, 5, 4, 9}}, {}},
        {"overlapping", {{10, 10, 30, 30}, {20, 20, 40, 40}}, {{10, 10, 40, 40}}},
        {"neighbouring glyphs", {{100, 50, 120, 90}, {121, 50, 140, 90}}, {{100, 50, 140, 90}}},
        {"far apart", {{0, 0, 10, 10}, {300, 300, 320, 320}}, {{0, 0, 10, 10}, {300, 300, 320, 320}}},
        {"a join that then overlaps another",
         {{0, 0, 100, 10}, {0, 200, 100, 210}, {0, 0, 10, 205}},
         {{0, 0, 100, 210}}},
    };
    for (const Case& c : cases) {
        Damage d;
        for (const PixelRect& r : c.added) d.add(r);
        EXPECT_FALSE(d.whole()) << c.what;
        EXPECT_EQ(std::vector<PixelRect>(d.rects().begin(), d.rects().end()), c.expected) << c.what;
    }
}

TEST(DamageRects, ManyRectanglesStayFewAndNeverOverlap) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> at(0, 2000);
    std::uniform_int_distribution<int> side(1, 40);
    for (int run = 0; run < 50; ++run) {
        Damage d;
        std::vector<PixelRect> added;
        for (int i = 0; i < 40; ++i) {
            const int x = at(random), y = at(random);
            added.push_back({x, y, x + side(random), y + side(random)});
            d.add(added.back());
        }
        ASSERT_LE(d.rects().size(), Damage::kMaxRects);
        for (std::size_t i = 0; i < d.rects().size(); ++i) {
            for (std::size_t j = i + 1; j < d.rects().size(); ++j) ASSERT_FALSE(overlap(d.rects()[i], d.rects()[j]));
        }
        // Every pixel added is covered.
        for (const PixelRect& r : added) {
            long long covered = 0;
            for (const PixelRect& kept : d.rects()) covered += redraw::intersection(r, kept).area();
            ASSERT_EQ(covered, r.area());
        }
    }
}

TEST(DamageRects, EverythingSwallowsTheRest) {
    Damage d;
    d.add(PixelRect{1, 1, 5, 5});
    d.add(Damage::everything());
    EXPECT_TRUE(d.whole());
    d.add(PixelRect{1, 1, 5, 5});
    EXPECT_TRUE(d.rects().empty());
    d.clear();
    EXPECT_TRUE(d.none());
}

}  // namespace

namespace {

// A damaged square of frame n, far from those of the other frames.
PixelRect square(int n) { return {100 * n, 100 * n, 100 * n + 10, 100 * n + 10}; }
Damage frame_damage(int n) {
    Damage d;
    d.add(square(n));
    return d;
}

std::vector<PixelRect> rects_of(const Damage& d) { return {d.rects().begin(), d.rects().end()}; }

// A back buffer n frames old misses what the n - 1 frames since changed: it is drawn again with
// the frame's own damage.
TEST(ShownDamage, ABackBufferGetsTheDamageOfTheFramesItMissed) {
    redraw::ShownDamage shown;
    EXPECT_TRUE(shown.redraw(frame_damage(0), 1).whole()) << "the first frame: the buffer holds nothing of ours";
    EXPECT_EQ(rects_of(shown.redraw(frame_damage(1), 1)), (std::vector{square(1)})) << "the last frame's buffer";
    EXPECT_EQ(rects_of(shown.redraw(frame_damage(2), 2)), (std::vector{square(2), square(1)}))
        << "two buffers swapped in turn: the one before the last misses the last frame's damage";
    EXPECT_EQ(rects_of(shown.redraw(frame_damage(3), 3)), (std::vector{square(3), square(2), square(1)}));
    EXPECT_EQ(rects_of(shown.redraw(frame_damage(4), 4)), (std::vector{square(4), square(3), square(2), square(1)}))
        << "four frames are remembered";
    EXPECT_TRUE(shown.redraw(frame_damage(5), 5).whole()) << "older than the frames remembered";
    EXPECT_TRUE(shown.redraw(frame_damage(6), 0).whole()) << "a buffer of unknown contents";

    // A frame drawn whole is remembered as such: a buffer that missed it is drawn whole, one that
    // holds it misses only what came after.
    redraw::ShownDamage after_whole;
    after_whole.redraw(Damage::everything(), 0);
    after_whole.redraw(frame_damage(1), 1);
    EXPECT_EQ(rects_of(after_whole.redraw(frame_damage(2), 2)), (std::vector{square(2), square(1)}));
    EXPECT_TRUE(after_whole.redraw(frame_damage(3), 4).whole());
}

}  // namespace
