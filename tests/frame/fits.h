#pragma once

// What of a frame does not fit: a caption wider than its item (or than the room its item leaves
// it), an item or a label beyond the space its layout gave it, or beyond the window.

#include <imgui.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "ui/kit/recorder.h"

namespace testing_support {

// Half a point either way: where a layout puts an item is rounded no further than that.
inline constexpr float kFitSlack = 0.5f;

inline bool within_x(ImVec2 min, ImVec2 max, float left, float right) {
    return min.x >= left - kFitSlack && max.x <= right + kFitSlack;
}

// One line for each thing that does not fit, naming it; empty when everything fits.
inline std::vector<std::string> overflows(const ui::kit::Recorder& recorded, ImVec2 screen) {
    std::vector<std::string> found;
    // Within the room its layout gave it, and within the window.
    auto placed = [&](const std::string& what, const char* kind, ImVec2 min, ImVec2 max, ImVec2 room_min, ImVec2 room_max) {
        if (!within_x(min, max, room_min.x, room_max.x)) {
            found.push_back(fmt::format("the {} \"{}\" spans {:.1f}..{:.1f}, its room {:.1f}..{:.1f}", kind, what, min.x,
                                        max.x, room_min.x, room_max.x));
        }
        if (!within_x(min, max, 0.0f, screen.x)) {
            found.push_back(fmt::format("the {} \"{}\" leaves the window ({:.1f}..{:.1f})", kind, what, min.x, max.x));
        }
    };
    for (const auto& item : recorded.items()) {
        const bool has_text = item.text_max.x > item.text_min.x;
        const bool caption_fits = within_x(item.text_min, item.text_max, item.text_room_min.x, item.text_room_max.x) &&
                                  item.text_min.y >= item.text_room_min.y - kFitSlack &&
                                  item.text_max.y <= item.text_room_max.y + kFitSlack;
        if (has_text && !caption_fits) {
            found.push_back(fmt::format("the caption \"{}\" is {:.1f} × {:.1f} in {:.1f} × {:.1f}", item.caption,
                                        item.text_max.x - item.text_min.x, item.text_max.y - item.text_min.y,
                                        item.text_room_max.x - item.text_room_min.x,
                                        item.text_room_max.y - item.text_room_min.y));
        }
        placed(item.caption, "item", item.min, item.max, item.room_min, item.room_max);
    }
    for (const auto& text : recorded.texts()) {
        placed(text.text, "text", text.min, text.max, text.room_min, text.room_max);
    }
    return found;
}

}  // namespace testing_support
