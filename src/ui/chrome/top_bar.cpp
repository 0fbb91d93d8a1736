#include "ui/chrome/top_bar.h"

#include "record/record.h"
#include "ui/chrome/add_button.h"
#include "ui/chrome/bars.h"
#include "ui/chrome/tabs.h"

namespace ui {

void show_top_bar(record::VesperlyApp& app, kit::Ui& ui) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kBackground);
    frame.inner_margin = {16.0f, 16.0f, 10.0f, 10.0f};
    auto panel = ui.panel("##top_bar", ImRect(0.0f, 0.0f, screen.x, kTopBarHeight), frame);
    // The bar's controls belong to the tab shown: after a switch of tabs the keyboard focus is on
    // none of them, so that Space does not press what the previous tab had focused.
    auto tab = ui.push_id(static_cast<int>(app.active_tab & 0xFFFF));
    auto row = ui.row();
    const TabEntry& shown = shown_tab(app.active_tab);
    ui.label(shown.caption, {20.0f, kit::rgb(kit::palette::kText)});

    auto right = ui.right_to_left();
    if (ui.landscape() && shown.status != nullptr) {
        ui.label(shown.status(app), {15.0f, kit::rgb(kit::palette::kSecondary)});
        ui.space(10.0f);
    }
    kit::ButtonStyle link;
    link.min_size = ImVec2(0.0f, 40.0f);
    link.text_size = 13.0f;
    link.text_color = kit::rgb(kit::palette::kSecondary);
    link.frameless = true;
    if (ui.button("Credits", link)) app.open_dialog = record::kCreditsDialog;
    for (const TabDialog& dialog : shown.dialogs) {
        if (ui.button(dialog.caption, link)) app.open_dialog = dialog.dialog;
    }
    ui.space(6.0f);
    show_add_button(app, ui);
}

}  // namespace ui
