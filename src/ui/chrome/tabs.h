#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <imgui.h>

#include "host/platform.h"
#include "record/screen.h"
#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace ui {

// A tab's own editor (the Timers and the Alarms tab's): what the add button and Ctrl+N open,
// whether it shows, and what Escape closes.
struct TabEditor {
    void (*open_new)(record::VesperlyApp& app);
    bool (*shown)(const record::VesperlyApp& app);
    void (*close)(record::VesperlyApp& app);
};

// A window-wide dialog that a tab's top bar opens (the Pomodoro tab's Settings and History), and
// that Escape closes while the tab shows.
struct TabDialog {
    const char* caption;  // English, marked with N_: the button's identity, shown in the user's language
    record::Dialog dialog;
};

using IconFn = void (*)(ImDrawList& painter, kit::Color color, float cx, float cy, float size);

// One tab, as the top bar, the navigation bar, the content panel, the add button and the
// shortcuts all know it.
struct TabEntry {
    record::Tab value;  // its value of active_tab
    // The top bar's title and the navigation bar's caption: English, marked with N_, shown in the
    // user's language.
    const char* caption;
    IconFn icon;          // in the navigation bar
    host::Key key;        // Alt with this key shows the tab
    // The central panel's view; `scrolls_whole`: the panel scrolls it (a view with a list scrolls
    // that itself).
    void (*content)(record::VesperlyApp& app, kit::Ui& ui);
    bool scrolls_whole = false;
    // What the top bar tells besides the title in a landscape window; null for nothing.
    std::string (*status)(const record::VesperlyApp& app) = nullptr;
    std::span<const TabDialog> dialogs = {};
    const TabEditor* editor = nullptr;  // null: no editor and no add button
    // The tab's own shortcut keys, pressed without modifiers (Space, L, R); null for none.
    void (*plain_key)(record::VesperlyApp& app, kit::Ui& ui, host::Key key) = nullptr;
};

// The tabs, in the navigation bar's order.
std::span<const TabEntry> tabs();

// The tab shown for a value of active_tab: its own, and the Stopwatch for any other value.
const TabEntry& shown_tab(std::uint64_t active_tab);

}  // namespace ui
