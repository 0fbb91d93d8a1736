/*
 * Measures button captions, so that a row can share one text size and a button can be made wide
 * enough.
 */
#include "ui/widgets/button_row.h"

#include <algorithm>

namespace ui::widgets {

float row_caption_size(kit::Ui& ui, std::initializer_list<RowButton> buttons, float size) {
    float shared = size;
    for (const RowButton& button : buttons) {
        // Kept at 1 or more for a button narrower than its two insets.
        const float inner = std::max(button.width - 2.0f * kit::kCaptionInset, 1.0f);
        for (const std::string_view caption : button.captions) {
            // The tightest caption decides; without captions the result is size itself.
            shared = std::min(shared, ui.fitting_caption_size(caption, size, inner));
        }
    }
    return shared;
}

float caption_width(kit::Ui& ui, std::string_view caption, float size, float padding) {
    return ui.text_size(caption, size, kit::Family::Medium).x + 2.0f * padding;
}

}  // namespace ui::widgets
