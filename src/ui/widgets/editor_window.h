#pragma once

#include <functional>
#include <string>

#include "ui/kit/ui.h"

namespace ui::widgets {

// What sets an editor window apart: its title and confirming button ("New timer" with "Add",
// "Edit alarm" with "Save", English texts marked with N_, shown in the user's language), its least
// content width and the id of its label field.
struct EditorFrame {
    const char* title;
    const char* confirm;
    float width;
    const char* label_id;
};

// What the window's close button, Cancel, and the confirming button (or Enter in the label
// field) asked for.
struct EditorOutcome {
    bool confirm = false;  // Add or Save
    bool close = false;    // the window goes: closed, cancelled or confirmed
};

// The window of the timer and alarm editors: the label field on top (which takes the keyboard
// while `focus` is set, and clears it), the editor's own fields drawn by `fields`, and Cancel
// beside the confirming button at the bottom.
EditorOutcome editor_window(kit::Ui& ui, const EditorFrame& frame, std::string& label, bool& focus,
                            const std::function<void()>& fields);

}  // namespace ui::widgets
