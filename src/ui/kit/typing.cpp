#include "ui/kit/typing.h"

#include <utility>

namespace ui::kit {

TextBridge::TextBridge(Fonts& fonts, ReadClipboard read, WriteClipboard write)
    : fonts_(fonts), read_(std::move(read)), write_(std::move(write)) {}

void TextBridge::install(ImGuiIO& io) {
    // The callbacks are static and cast this pointer back to the bridge they work on.
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = &TextBridge::paste;
    io.SetClipboardTextFn = &TextBridge::copy;
}

void TextBridge::type(ImGuiIO& io, std::string_view text, bool ctrl_or_alt_held) {
    if (ctrl_or_alt_held) return;
    std::string typed = fonts_.with_stand_ins(text);
    // After one piece with stand-ins, the rest of the frame's typing follows it, in order.
    if (pending_.empty() && typed == text) {
        io.AddInputCharactersUTF8(typed.c_str());
    } else {
        // If "a", "🍵" and "b" arrive in one frame, "a" is queued in ImGui, while "🍵" and then "b"
        // collect here.
        pending_ += typed;
    }
}

const char* TextBridge::paste(void* self) {
    auto& bridge = *static_cast<TextBridge*>(self);
    // Held in a member because ImGui gets a bare pointer, which a local string would leave
    // dangling.
    bridge.pasted_ = bridge.fonts_.with_stand_ins(bridge.read_());
    return bridge.pasted_.c_str();
}

void TextBridge::copy(void* self, const char* text) {
    auto& bridge = *static_cast<TextBridge*>(self);
    // restore edits its argument in place, so it works on a copy of ImGui's const text.
    std::string copied(text);
    bridge.fonts_.restore(copied);
    bridge.write_(copied);
}

}  // namespace ui::kit
