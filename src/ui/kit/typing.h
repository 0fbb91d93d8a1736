#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "ui/kit/fonts.h"

namespace ui::kit {

// Typed and pasted text on its way into ImGui, which keeps characters in 16 bits: characters
// beyond U+FFFF (most emoji) and those of the private-use area travel as the stand-ins the text
// fields edit (see StandIns), so typing or pasting "🍵" or an icon font's U+E0B0 stores exactly
// that. Copied text leaves with the real characters.
//
// ImGui refuses typed characters of the private-use area, where the stand-ins are: typed text
// with any stand-in waits here instead, and the text field being edited inserts it (Ui).
class TextBridge {
public:
    using ReadClipboard = std::function<std::string()>;
    using WriteClipboard = std::function<void(const std::string&)>;

    TextBridge(Fonts& fonts, ReadClipboard read, WriteClipboard write);
    TextBridge(const TextBridge&) = delete;
    TextBridge& operator=(const TextBridge&) = delete;

    // Makes ImGui's copy and paste go through this bridge, which must outlive that use.
    void install(ImGuiIO& io);
    // Hands typed text (UTF-8) to ImGui's input queue, or keeps it for the field being edited.
    // Text that comes with Ctrl or Alt held is a shortcut's, and types nothing (AltGr, which
    // types "@" or "€" on many layouts, is not Alt).
    void type(ImGuiIO& io, std::string_view text, bool ctrl_or_alt_held = false);
    // Typed text that the field being edited inserts itself; emptied at the end of each frame.
    std::string& pending() { return pending_; }

private:
    static const char* paste(void* self);
    static void copy(void* self, const char* text);

    Fonts& fonts_;
    ReadClipboard read_;
    WriteClipboard write_;
    std::string pasted_;   // what ImGui last read, valid until its next read
    std::string pending_;  // typed text with stand-ins, in the order typed
};

}  // namespace ui::kit
