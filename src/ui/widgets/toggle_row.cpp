/*
 * Leaves the whole row, label included, to the kit's toggle.
 */
#include "ui/widgets/toggle_row.h"

namespace ui::widgets {

void toggle_row(kit::Ui& ui, std::string_view id, std::string_view label, bool& value) { ui.toggle(id, value, label); }

}  // namespace ui::widgets
