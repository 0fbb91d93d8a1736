#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace ui::kit {

// Captions and rectangles of the interactive items of one frame, and the labels drawn in it, kept
// when a test asks for them, so that tests click captions rather than coordinates.
class Recorder {
public:
    struct Item {
        std::string caption;
        ImVec2 min;
        ImVec2 max;
        bool enabled = true;
        bool selected = false;
        bool focused = false;  // has the keyboard focus, with its outline shown
        ImVec2 clip_min;       // what of the item can show: the clip rectangle it was drawn in
        ImVec2 clip_max;
        ImVec2 room_min;       // the space its layout gave it (a row's, a card's, a window's)
        ImVec2 room_max;
        ImVec2 text_min;       // its caption as drawn (empty when it shows none)
        ImVec2 text_max;
        ImVec2 text_room_min;  // where the caption has to fit (the item, less what else it shows)
        ImVec2 text_room_max;
        ImVec2 centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
        // The part of the item that shows (empty when max <= min).
        ImVec2 visible_min() const { return {std::max(min.x, clip_min.x), std::max(min.y, clip_min.y)}; }
        ImVec2 visible_max() const { return {std::min(max.x, clip_max.x), std::min(max.y, clip_max.y)}; }
    };

    // A text drawn as a label.
    struct Text {
        std::string text;
        ImVec2 min;
        ImVec2 max;
        ImVec2 room_min;  // the space its layout gave it
        ImVec2 room_max;
    };
    // Where an item's caption is drawn and where it has to fit.
    struct Caption {
        ImVec2 min{0, 0};
        ImVec2 max{0, 0};
        ImVec2 room_min{0, 0};
        ImVec2 room_max{0, 0};
    };

    void clear() {
        items_.clear();
        texts_.clear();
        tooltips_.clear();
    }
    void add(std::string_view caption, ImVec2 min, ImVec2 max, bool enabled, bool selected, bool focused,
             ImVec2 clip_min, ImVec2 clip_max, ImVec2 room_min, ImVec2 room_max, const Caption& drawn) {
        items_.push_back({std::string(caption), min, max, enabled, selected, focused, clip_min, clip_max, room_min,
                          room_max, drawn.min, drawn.max, drawn.room_min, drawn.room_max});
    }
    const std::vector<Item>& items() const { return items_; }
    void add_text(std::string_view text, ImVec2 min, ImVec2 max, ImVec2 room_min, ImVec2 room_max) {
        texts_.push_back({std::string(text), min, max, room_min, room_max});
    }
    const std::vector<Text>& texts() const { return texts_; }
    // The text of a tooltip shown.
    void add_tooltip(std::string_view text) { tooltips_.emplace_back(text); }
    const std::vector<std::string>& tooltips() const { return tooltips_; }
    // The nth label (0-based) with this text, or nullptr.
    const Text* find_text(std::string_view text, std::size_t nth = 0) const {
        for (const Text& t : texts_) {
            if (t.text == text && nth-- == 0) return &t;
        }
        return nullptr;
    }
    // The nth item (0-based) with this caption, or nullptr.
    const Item* find(std::string_view caption, std::size_t nth = 0) const {
        for (const Item& item : items_) {
            if (item.caption == caption && nth-- == 0) return &item;
        }
        return nullptr;
    }
    // The item with the keyboard focus, or nullptr.
    const Item* focused() const {
        for (const Item& item : items_) {
            if (item.focused) return &item;
        }
        return nullptr;
    }
    std::size_t count(std::string_view caption) const {
        std::size_t n = 0;
        for (const Item& item : items_) n += item.caption == caption ? 1 : 0;
        return n;
    }

private:
    std::vector<Item> items_;
    std::vector<Text> texts_;
    std::vector<std::string> tooltips_;
};

}  // namespace ui::kit
