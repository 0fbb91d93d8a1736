/*
 * Converts between cursor positions, counted in code units as typed, and x positions in the drawn
 * line. The methods read `places`, which must be sorted by `unit`: the caret lookup is a binary
 * search, and the hit test takes the next entry as the next cursor position.
 */
#include "ui/kit/line_layout.h"

#include <algorithm>

namespace ui::kit {

namespace {

// How many characters come before the cursor position `unit` (a position between the two code
// units of a pair counts as after the pair).
std::size_t characters_before(const std::vector<LineLayout::Place>& places, int unit) {
    const auto at = std::lower_bound(places.begin(), places.end(), unit,
                                     [](const LineLayout::Place& p, int u) { return p.unit < u; });
    return static_cast<std::size_t>(at - places.begin());
}

}  // namespace

float LineLayout::caret(int unit) const {
    if (places.empty()) return 0.0f;
    const std::size_t i = characters_before(places, unit);
    // Before the first character the caret stands on the side where reading starts.
    if (i == 0) return places.front().right_to_left ? places.front().right : places.front().left;
    const Place& before = places[i - 1];
    return before.right_to_left ? before.left : before.right;
}

int LineLayout::unit_at(float x) const {
    if (places.empty()) return 0;
    // The nearest drawn character, and which of its sides.
    std::size_t best = places.size();
    float best_distance = 0.0f;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& p = places[i];
        // The first place is considered even when it has no width, so `best` is a valid index
        // after the loop.
        if (p.right <= p.left && best < places.size()) continue;  // drawn as nothing
        const float distance = x < p.left ? p.left - x : (x > p.right ? x - p.right : 0.0f);
        if (best == places.size() || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    const Place& p = places[best];
    const bool left_half = x < (p.left + p.right) * 0.5f;
    // The far side in reading order is the right half, or the left half when running right to
    // left. For a left-to-right character from 10 to 20, x = 17 gives the position after it.
    const bool after = left_half == p.right_to_left;
    if (!after) return p.unit;
    return best + 1 < places.size() ? places[best + 1].unit : units;
}

std::vector<std::pair<float, float>> LineLayout::spans(int from, int to) const {
    std::vector<std::pair<float, float>> out;
    // A selection dragged backwards is accepted too.
    if (from > to) std::swap(from, to);
    for (const Place& p : places) {
        if (p.unit >= from && p.unit < to && p.right > p.left) out.emplace_back(p.left, p.right);
    }
    // Typing order need not be drawing order, and merging needs neighbours side by side.
    std::sort(out.begin(), out.end());
    std::vector<std::pair<float, float>> merged;
    for (const auto& span : out) {
        // The small tolerance closes rounding gaps, so 0 to 10 and 10.005 to 18 become one
        // stretch.
        if (!merged.empty() && span.first <= merged.back().second + 0.01f) {
            merged.back().second = std::max(merged.back().second, span.second);
        } else {
            merged.push_back(span);
        }
    }
    return merged;
}

}  // namespace ui::kit
