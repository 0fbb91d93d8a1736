/*
 * Frames an editor's own fields with a label field and two buttons, and folds every way of leaving
 * into one outcome.
 */
#include "ui/widgets/editor_window.h"

#include "i18n/text.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/label_field.h"

namespace ui::widgets {

EditorOutcome editor_window(kit::Ui& ui, const EditorFrame& frame, std::string& label, bool& focus,
                            const std::function<void()>& fields) {
    EditorOutcome out;
    bool open = true;
    auto window = ui.dialog(frame.title, _(frame.title), &open);
    ui.min_content_width(frame.width);
    if (label_field(ui, frame.label_id, label, focus)) out.confirm = out.close = true;
    ui.space(8.0f);
    fields();
    ui.space(12.0f);
    const ButtonPair pair = button_pair(ui, "Cancel", _("Cancel"), frame.confirm, _(frame.confirm));
    if (pair.left) out.close = true;
    if (pair.right) out.confirm = out.close = true;
    // Only adds `close`, so a confirm from the same frame stands. Closing or cancelling alone
    // leaves `confirm` false.
    if (!open) out.close = true;
    return out;
}

}  // namespace ui::widgets
