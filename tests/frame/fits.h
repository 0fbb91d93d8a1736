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
        if (!within_x(item.min, item.max, item.room_min.x, item.room_max.x)) {
            found.push_back(fmt::format("the item \"{}\" spans {:.1f}..{:.1f}, its room {:.1f}..{:.1f}", item.caption,
                                        item.min.x, item.max.x, item.room_min.x, item.room_max.x));
        }
        if (!within_x(item.min, item.max, 0.0f, screen.x)) {
            found.push_back(fmt::format("the item \"{}\" leaves the window ({:.1f}..{:.1f})", item.caption, item.min.x,
                                        item.max.x));
        }
    }
    for (const auto& text : recorded.texts()) {
        if (!within_x(text.min, text.max, text.room_min.x, text.room_max.x)) {
            found.push_back(fmt::format("the text \"{}\" spans {:.1f}..{:.1f}, its room {:.1f}..{:.1f}", text.text,
                                        text.min.x, text.max.x, text.room_min.x, text.room_max.x));
        }
        if (!within_x(text.min, text.max, 0.0f, screen.x)) {
            found.push_back(fmt::format("the text \"{}\" leaves the window ({:.1f}..{:.1f})", text.text, text.min.x,
                                        text.max.x));
        }
    }
    return found;
}

}  // namespace testing_support
