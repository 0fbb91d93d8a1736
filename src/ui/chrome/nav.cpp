/*
 * Draws the bottom bar as one row of equal cells, one for each entry of tabs(), and writes a
 * clicked entry's value to active_tab. Each cell goes through the same steps: reserve the space,
 * describe it to a screen reader, take input, then paint.
 */
#include "ui/chrome/nav.h"

#include "record/record.h"
#include "ui/chrome/bars.h"
#include "ui/chrome/tabs.h"

namespace ui {

namespace {

constexpr kit::Color kHighlight = IM_COL32(0x7C, 0x6C, 0xF0, 30);  // the accent at alpha 30

}  // namespace

void show_nav(record::VesperlyApp& app, kit::Ui& ui) {
    const ImVec2 screen = ui.screen_size();
    kit::FrameStyle frame;
    frame.fill = kit::rgb(kit::palette::kSunken);
    frame.inner_margin = {8.0f, 8.0f, 6.0f, 6.0f};
    frame.outline_width = 1.0f;
    frame.outline = kit::rgb(kit::palette::kBorder);
    // Tab reaches the bar after the content above it.
    ui.describe_next(kit::as(a11y::Role::PageTabList));
    auto panel = ui.panel("##nav", ImRect(0.0f, screen.y - kNavHeight, screen.x, screen.y), frame, 1);

    // A quarter of the width fits the four entries of the table: 400 points give cells of 100.
    const float tab_width = 0.25f * ui.available().x;
    auto row = ui.row({48.0f, 0.0f});
    for (const TabEntry& tab : tabs()) {
        const char* caption = tab.caption;
        const ImRect rect = ui.allocate(ImVec2(tab_width, 48.0f));
        const bool selected = tab.value == app.active_tab;
        kit::Describe page;
        page.role = a11y::Role::PageTab;
        page.selected = selected;
        ui.describe_next(page);
        const kit::Response response = ui.interact(rect, caption);
        ImDrawList& painter = ui.painter();
        // Keeps a caption wider than its cell from running into the neighbour; the pop below must
        // match it.
        painter.PushClipRect(rect.Min, rect.Max, true);
        if (selected) painter.AddRectFilled(rect.Min, rect.Max, kHighlight, 10.0f);
        const kit::Color content = kit::rgb(selected ? kit::palette::kText : kit::palette::kSecondary);
        const float cx = rect.GetCenter().x;
        // In the 48-point cell the icon's 30 points run from 1 to 31, and the caption is centred
        // at 38.
        tab.icon(painter, content, cx, rect.Min.y + 16.0f, 30.0f);
        ui.text_centred(ImVec2(cx, rect.Max.y - 10.0f), caption, {11.0f, content});
        painter.PopClipRect();
        if (response.clicked) app.active_tab = tab.value;
    }
}

}  // namespace ui
