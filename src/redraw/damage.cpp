#include "redraw/damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace redraw {

namespace {

// Two rectangles are joined when the rectangle around them is at most this many pixels larger
// than the two together (neighbouring glyphs of a changed text, say): about what another piece
// of each draw command costs a software renderer, against the pixels it need not draw.
constexpr long long kJoinSlack = 32 * 32;

bool worth_joining(const PixelRect& a, const PixelRect& b) {
    return !intersection(a, b).empty() || bounds(a, b).area() <= a.area() + b.area() + kJoinSlack;
}

long long growth(const PixelRect& a, const PixelRect& b) { return bounds(a, b).area() - a.area() - b.area(); }

}  // namespace

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect bounds(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Damage Damage::everything() {
    Damage d;
    d.whole_ = true;
    return d;
}

void Damage::add(const PixelRect& rect) {
    if (whole_ || rect.empty()) return;
    PixelRect joined = rect;
    for (bool again = true; again;) {
        again = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it) {
            if (worth_joining(*it, joined)) {
                joined = bounds(*it, joined);
                rects_.erase(it);
                again = true;
                break;
            }
        }
    }
    rects_.push_back(joined);
    if (rects_.size() > kMaxRects) join_closest();
}

void Damage::add(const Damage& other) {
    if (other.whole_) {
        whole_ = true;
        rects_.clear();
        return;
    }
    for (const PixelRect& r : other.rects_) add(r);
}

void Damage::clear() {
    whole_ = false;
    rects_.clear();
}

void Damage::join_closest() {
    std::size_t best_i = 0;
    std::size_t best_j = 1;
    long long best = std::numeric_limits<long long>::max();
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        for (std::size_t j = i + 1; j < rects_.size(); ++j) {
            if (const long long g = growth(rects_[i], rects_[j]); g < best) {
                best = g;
                best_i = i;
                best_j = j;
            }
        }
    }
    const PixelRect joined = bounds(rects_[best_i], rects_[best_j]);
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_j));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_i));
    add(joined);
}

Damage ShownDamage::redraw(const Damage& damage, int age) {
    Damage redraw = damage;
    if (age <= 0 || static_cast<std::size_t>(age) > shown_.size()) {
        redraw = Damage::everything();
    } else {
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(age); ++i) redraw.add(shown_[i]);
    }
    shown_.push_front(damage);
    if (shown_.size() > kKept) shown_.pop_back();
    return redraw;
}

Framebuffer Framebuffer::of(const ImDrawData& draw) {
    Framebuffer fb;
    fb.origin = draw.DisplayPos;
    fb.scale = draw.FramebufferScale;
    fb.width = static_cast<int>(draw.DisplaySize.x * draw.FramebufferScale.x);
    fb.height = static_cast<int>(draw.DisplaySize.y * draw.FramebufferScale.y);
    return fb;
}

// The renderer's own arithmetic: the clip rectangle in pixels, then glScissor with its corner and
// size cut to whole pixels, counted from the bottom row.
PixelRect scissor_box(const ImVec4& clip, const Framebuffer& fb) {
    const float min_x = (clip.x - fb.origin.x) * fb.scale.x;
    const float min_y = (clip.y - fb.origin.y) * fb.scale.y;
    const float max_x = (clip.z - fb.origin.x) * fb.scale.x;
    const float max_y = (clip.w - fb.origin.y) * fb.scale.y;
    if (max_x <= min_x || max_y <= min_y) return {};
    const int x = static_cast<int>(min_x);
    const int width = static_cast<int>(max_x - min_x);
    const int from_bottom = static_cast<int>(static_cast<float>(fb.height) - max_y);
    const int height = static_cast<int>(max_y - min_y);
    return intersection({x, fb.height - from_bottom - height, x + width, fb.height - from_bottom}, fb.all());
}

// Each edge sits a quarter of a pixel inside the whole pixel the renderer's cut must reach, and
// each size a quarter of a pixel over, so that rounding in the way to points and back cannot move
// a cut across a whole pixel.
ImVec4 clip_for_box(const PixelRect& box, const Framebuffer& fb) {
    const auto x = [&](float pixels) { return pixels / fb.scale.x + fb.origin.x; };
    const auto y = [&](float pixels) { return pixels / fb.scale.y + fb.origin.y; };
    return ImVec4(x(static_cast<float>(box.x0) + 0.25f), y(static_cast<float>(box.y0) - 0.5f),
                  x(static_cast<float>(box.x1) + 0.5f), y(static_cast<float>(box.y1) - 0.25f));
}

PixelRect triangle_box(const ImVec2& a, const ImVec2& b, const ImVec2& c, const Framebuffer& fb) {
    const float min_x = (std::min({a.x, b.x, c.x}) - fb.origin.x) * fb.scale.x;
    const float min_y = (std::min({a.y, b.y, c.y}) - fb.origin.y) * fb.scale.y;
    const float max_x = (std::max({a.x, b.x, c.x}) - fb.origin.x) * fb.scale.x;
    const float max_y = (std::max({a.y, b.y, c.y}) - fb.origin.y) * fb.scale.y;
    if (!std::isfinite(min_x + min_y + max_x + max_y)) return fb.all();  // in doubt, everything
    // Far outside the framebuffer stays outside, without overflowing an int.
    const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const PixelRect box{whole(std::floor(min_x)) - 1, whole(std::floor(min_y)) - 1, whole(std::ceil(max_x)) + 1,
                        whole(std::ceil(max_y)) + 1};
    return intersection(box, fb.all());
}

}  // namespace redraw
