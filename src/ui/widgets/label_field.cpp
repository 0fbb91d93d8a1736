/*
 * Styles the editors' label field and hands it the keyboard on request.
 */
#include "ui/widgets/label_field.h"

#include "i18n/text.h"
#include "lists/label.h"

namespace ui::widgets {

bool label_field(kit::Ui& ui, std::string_view id, std::string& label, bool& take_focus) {
    kit::TextFieldStyle field;
    field.text_size = 16.0f;
    field.fill = kit::rgb(kit::palette::kCard);
    field.padding = ImVec2(12.0f, 10.0f);
    field.max_characters = lists::kLabelCharacters;
    if (take_focus) {
        ui.focus_next();
        // Cleared at once: left set, it would ask for the keyboard again in every frame.
        take_focus = false;
    }
    return ui.text_field(id, label, _("Label (optional)"), field);
}

}  // namespace ui::widgets
