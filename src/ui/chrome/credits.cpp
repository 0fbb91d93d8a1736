/*
 * Lists the attributions from credits::sections() in a scrolling dialog, drawn only while
 * open_dialog names it.
 */
#include "ui/chrome/credits.h"

#include <algorithm>
#include <string>

#include "i18n/text.h"
#include "record/record.h"
#include "ui/chrome/credits_content.h"

namespace ui {

void show_credits(record::VesperlyApp&, kit::Ui& ui) {
    // A screen 800 high allows 560; below about 314 the floor of 220 takes over.
    const float max_height = std::max(0.7f * ui.screen_size().y, 220.0f);
    auto scroll = ui.scroll_area("##credits", max_height);
    ui.min_content_width(320.0f);
    const kit::TextStyle body{kit::kBodySize, kit::rgb(kit::palette::kText)};
    int n = 0;
    for (const credits::Section& section : credits::sections()) {
        // The section's number keeps widgets of different sections apart even where their texts
        // match.
        auto id = ui.push_id(n++);
        // The texts are literals: their data ends the text.
        ui.label(_(section.heading.data()), body);
        ui.space(4.0f);
        for (std::size_t i = 0; i < section.entries.size(); ++i) {
            const credits::Entry& entry = section.entries[i];
            ui.label_wrapped(_(entry.text.data()), body);
            ui.hyperlink(std::string(entry.address));
            // With two entries, gap_between follows the first and gap_after the second.
            ui.space(i + 1 < section.entries.size() ? section.gap_between : section.gap_after);
        }
    }
}

void show_credits_window(record::VesperlyApp& app, kit::Ui& ui) {
    if (app.open_dialog != record::kCreditsDialog) return;
    bool open = true;
    {
        auto window = ui.dialog("Credits", _("Credits"), &open);
        show_credits(app, ui);
    }
    // The window's scope has ended by now, so open_dialog changes only after the whole window is
    // drawn.
    if (!open) app.open_dialog = record::kNoDialog;
}

}  // namespace ui
