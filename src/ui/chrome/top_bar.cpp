#include "ui/chrome/top_bar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/text.h"
#include "record/record.h"
#include "ui/chrome/add_button.h"
#include "ui/chrome/bars.h"
#include "ui/chrome/tabs.h"

namespace ui {

namespace {

constexpr float kTitleSize = 20.0f;
constexpr float kStatusSize = 15.0f;
constexpr float kStatusGap = 10.0f;
constexpr float kLinkSize = 13.0f;
constexpr float kAddGap = 6.0f;
// The buttons' padding where the bar is narrow for their captions (longer words in the user's
// language).
constexpr float kTightPadding = 6.0f;

// The right-hand group's captions: "Credits" and the tab's dialogs.
std::vector<const char*> link_captions(const TabEntry& shown) {
    std::vector<const char*> captions{N_("Credits")};
    for (const TabDialog& dialog : shown.dialogs) captions.push_back(dialog.caption);
    return captions;
}

}  // namespace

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
    const std::vector<const char*> captions = link_captions(shown);
    const std::string status = ui.landscape() && shown.status != nullptr ? shown.status(app) : std::string();

    // What the right-hand group takes with the buttons' padding `pad`.
    auto group = [&](float pad) {
        // A space in the group adds to the item spacing.
        float width = add_button_width(app) > 0.0f ? add_button_width(app) + kAddGap + kit::kItemSpacing : 0.0f;
        for (const char* caption : captions) {
            width += std::max(ui.text_size(_(caption), kLinkSize, kit::Family::Medium).x + 2.0f * pad, kit::kInteractiveWidth);
        }
        width += kit::kItemSpacing * static_cast<float>(captions.size() - 1);
        if (!status.empty()) width += ui.text_size(status, kStatusSize).x + kStatusGap + kit::kItemSpacing;
        return width;
    };
    // Where the captions are long for the bar, the buttons close up; where even then the title
    // would run into them, it gives way (the navigation bar names the tab shown too).
    const float room = ui.available().x - kit::kItemSpacing;
    const float title = ui.text_size(_(shown.caption), kTitleSize).x;
    const float pad = title + group(kit::kButtonPadding.x) <= room ? kit::kButtonPadding.x : kTightPadding;
    if (title + group(pad) <= room) ui.label(_(shown.caption), {kTitleSize, kit::rgb(kit::palette::kText)});

    auto right = ui.right_to_left();
    if (!status.empty()) {
        ui.label(status, {kStatusSize, kit::rgb(kit::palette::kSecondary)});
        ui.space(kStatusGap);
    }
    kit::ButtonStyle link;
    link.min_size = ImVec2(0.0f, 40.0f);
    link.text_size = kLinkSize;
    link.text_color = kit::rgb(kit::palette::kSecondary);
    link.frameless = true;
    link.padding.x = pad;
    if (ui.button("Credits", _("Credits"), link)) app.open_dialog = record::kCreditsDialog;
    for (const TabDialog& dialog : shown.dialogs) {
        if (ui.button(dialog.caption, _(dialog.caption), link)) app.open_dialog = dialog.dialog;
    }
    ui.space(kAddGap);
    show_add_button(app, ui);
}

}  // namespace ui
