/*
 * Fills the space between the top and bottom bars with the active tab, looked up through
 * shown_tab.
 */
#include "ui/chrome/content.h"

#include "record/record.h"
#include "ui/chrome/bars.h"
#include "ui/chrome/tabs.h"

namespace ui {

void show_content(record::VesperlyApp& app, kit::Ui& ui) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kBackground);
    frame.inner_margin = {16.0f, 16.0f, 12.0f, 12.0f};
    // On a screen 800 high the panel runs from 64 to 740.
    auto panel = ui.panel("##content", ImRect(0.0f, kTopBarHeight, screen.x, screen.y - kNavHeight), frame);

    const TabEntry& tab = shown_tab(app.active_tab);
    if (tab.scrolls_whole) {
        // Held in a variable so that the area stays open while the content is drawn.
        auto scroll = ui.scroll_area("##tab");
        tab.content(app, ui);
    } else {
        tab.content(app, ui);
    }
}

}  // namespace ui
