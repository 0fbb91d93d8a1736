/*
 * Fills an ImGui style with the program's fixed look. ImGui's dark colours go in first, then
 * colours from the shared palette and a few literal hex values, then sizes, rounding and padding.
 * Style fields not assigned here keep whatever the caller's style held.
 */
#include "theme/visuals.h"

#include <imgui.h>

#include "ui/kit/color.h"
#include "ui/kit/style.h"

namespace theme {

namespace {
// Splits 0xRRGGBB into channels from 0 to 1: 0x3C3C3C gives 60 / 255, about 0.235, for each. Bits
// above the low 24 are dropped, so opacity comes from alpha alone.
ImVec4 col(std::uint32_t hex, float alpha = 1.0f) {
    return ImVec4(static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
                  static_cast<float>(hex & 0xFF) / 255.0f, alpha);
}
}  // namespace

void setup_visuals(ImGuiStyle& style) {
    namespace p = ui::kit::palette;
    // Start from ImGui's dark colours and replace what the program's look defines.
    ImGui::StyleColorsDark(&style);
    // StyleColorsDark writes the whole colour table, so these overrides must follow it; entries
    // not listed keep its values.
    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = col(p::kText);
    c[ImGuiCol_TextDisabled] = col(p::kMuted);
    c[ImGuiCol_WindowBg] = col(p::kBackground);
    // Zero alpha lets the window's background show through child regions.
    c[ImGuiCol_ChildBg] = col(p::kBackground, 0.0f);
    c[ImGuiCol_PopupBg] = col(p::kBackground);
    c[ImGuiCol_Border] = col(0x3C3C3C);
    c[ImGuiCol_BorderShadow] = col(0x000000, 0.0f);
    c[ImGuiCol_FrameBg] = col(p::kCard);
    c[ImGuiCol_FrameBgHovered] = col(p::kHover);
    c[ImGuiCol_FrameBgActive] = col(p::kBorder);
    c[ImGuiCol_CheckMark] = col(p::kSecondary);
    c[ImGuiCol_SliderGrab] = col(p::kCard);
    c[ImGuiCol_SliderGrabActive] = col(p::kBorder);
    c[ImGuiCol_Button] = col(0x3C3C3C);
    c[ImGuiCol_ButtonHovered] = col(0x464646);
    c[ImGuiCol_ButtonActive] = col(0x373737);
    // One colour for all three states: hovering or pressing a header does not change its shade.
    c[ImGuiCol_Header] = col(p::kAccent);
    c[ImGuiCol_HeaderHovered] = col(p::kAccent);
    c[ImGuiCol_HeaderActive] = col(p::kAccent);
    c[ImGuiCol_Separator] = col(p::kBorder);
    c[ImGuiCol_TextSelectedBg] = col(p::kAccent, 0.45f);
    c[ImGuiCol_NavHighlight] = col(p::kAccent);
    c[ImGuiCol_ScrollbarBg] = col(p::kSunken, 0.0f);
    c[ImGuiCol_ModalWindowDimBg] = col(0x000000, 0.38f);
    // Dialog title bars stay dark and neutral, like the rest of the chrome.
    c[ImGuiCol_TitleBg] = col(0x15151D);
    c[ImGuiCol_TitleBgActive] = col(0x1E1E2A);
    c[ImGuiCol_TitleBgCollapsed] = col(0x15151D);

    style.WindowRounding = 6.0f;
    style.WindowBorderSize = 1.0f;
    style.WindowPadding = ImVec2(16.0f, 12.0f);
    style.ChildRounding = 0.0f;
    style.ChildBorderSize = 0.0f;
    style.PopupRounding = 6.0f;
    style.FrameRounding = ui::kit::kCornerRadius;
    style.FrameBorderSize = 1.0f;
    style.FramePadding = ImVec2(10.0f, 8.0f);
    style.GrabRounding = ui::kit::kCornerRadius;
    style.ItemSpacing = ImVec2(ui::kit::kItemSpacing, ui::kit::kItemSpacing);
    style.ItemInnerSpacing = ImVec2(8.0f, 8.0f);
    style.ScrollbarSize = 10.0f;
    // Half of ScrollbarSize, which gives the grab round ends.
    style.ScrollbarRounding = 5.0f;
}

}  // namespace theme
