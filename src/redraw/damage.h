#pragma once

#include <deque>
#include <span>
#include <vector>

#include <imgui.h>

namespace redraw {

// A rectangle of whole framebuffer pixels, rows counted from the top: columns x0 .. x1 - 1 and
// rows y0 .. y1 - 1.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The pixels both hold (empty when they do not meet).
PixelRect intersection(const PixelRect& a, const PixelRect& b);
// The smallest rectangle that holds both.
PixelRect bounds(const PixelRect& a, const PixelRect& b);

// The part of the picture on screen that the next frame changes: nothing, everything, or the
// pixels of a few rectangles that never overlap. Rectangles that overlap or nearly touch are
// joined into the rectangle around them, and so are the closest two when there are too many.
class Damage {
public:
    static constexpr std::size_t kMaxRects = 8;

    static Damage everything();
    void add(const PixelRect& rect);
    void add(const Damage& other);
    void clear();

    bool whole() const { return whole_; }
    bool none() const { return !whole_ && rects_.empty(); }
    std::span<const PixelRect> rects() const { return rects_; }

private:
    void join_closest();

    bool whole_ = false;
    std::vector<PixelRect> rects_;
};

// The damage of the frames shown last, for a back buffer that tells its age: a buffer n frames old
// shows the picture of n frames back, and misses the damage of the n - 1 frames shown since.
class ShownDamage {
public:
    static constexpr std::size_t kKept = 4;

    // What a back buffer `age` frames old must have drawn again to show a frame that changes
    // `damage`, which is then remembered as shown: everything for an age of 0 (a buffer of
    // unknown contents) or one older than the frames remembered (the first frame's buffer too).
    Damage redraw(const Damage& damage, int age);

private:
    std::deque<Damage> shown_;  // the newest first
};

// Where the toolkit's frame lands in the framebuffer: its origin and scale, and the framebuffer's
// size as the OpenGL renderer takes it (the display size in pixels, cut to whole pixels).
struct Framebuffer {
    ImVec2 origin{0.0f, 0.0f};
    ImVec2 scale{1.0f, 1.0f};
    int width = 0;
    int height = 0;

    static Framebuffer of(const ImDrawData& draw);
    PixelRect all() const { return {0, 0, width, height}; }
};

// The pixels a draw command with this clip rectangle may change: the scissor box the toolkit's
// OpenGL renderer sets for it, rows from the top. Empty for a command it skips.
PixelRect scissor_box(const ImVec4& clip, const Framebuffer& fb);
// A clip rectangle for which that renderer sets exactly `box` as the scissor box.
ImVec4 clip_for_box(const PixelRect& box, const Framebuffer& fb);
// The whole pixels a triangle with these corners may touch (a pixel is drawn when its centre is
// inside), with one pixel more on each side for the rounding of any renderer.
PixelRect triangle_box(const ImVec2& a, const ImVec2& b, const ImVec2& c, const Framebuffer& fb);

}  // namespace redraw
