// One line of text: digits in equal cells, and lines cut to a width with an ellipsis.
#include "ui/kit/ui.h"

#include <algorithm>

#include "ui/kit/line_fit.h"
#include "ui/kit/utf8.h"

namespace ui::kit {

namespace {

constexpr std::size_t kTooltipCharacters = 1000;
constexpr float kTooltipWidth = 480.0f;
constexpr float kTooltipTextSize = 15.0f;

bool is_digit(unsigned int c) { return c >= '0' && c <= '9'; }

// The advance of the widest digit: the cell every digit of a tabular line takes.
float digit_cell(const ImFont& font) {
    float widest = 0.0f;
    for (ImWchar c = '0'; c <= '9'; ++c) widest = std::max(widest, font.GetCharAdvance(c));
    return widest;
}

// Calls visit(character, advance) for each character of a line as drawn, in points.
template <typename Visit>
void each_advance(const ImFont& font, float size, std::string_view shown, bool tabular, Visit visit) {
    const float scale = size / font.FontSize;
    const float cell = tabular ? digit_cell(font) * scale : 0.0f;
    const char* s = shown.data();
    const char* end = shown.data() + shown.size();
    while (s < end) {
        unsigned int c = 0;
        const int bytes = ImTextCharFromUtf8(&c, s, end);
        s += bytes > 0 ? bytes : 1;
        const auto w = static_cast<ImWchar>(c);
        visit(w, tabular && is_digit(c) ? cell : font.GetCharAdvance(w) * scale);
    }
}

}  // namespace

ImVec2 Ui::measure_line(const Font& f, std::string_view shown, bool tabular) const {
    if (!tabular || f.font == nullptr) return measure(f, shown);
    float width = 0.0f;
    each_advance(*f.font, f.size, shown, true, [&](ImWchar, float advance) { width += advance; });
    return {width, f.size};
}

void Ui::draw_line(const Font& f, ImVec2 pos, Color color, std::string_view shown, bool tabular) {
    if (f.font == nullptr) return;
    if (!tabular) {
        painter().AddText(f.font, f.size, pos, color, shown.data(), shown.data() + shown.size());
        return;
    }
    // Each character on its own, a digit centred in its cell.
    const float scale = f.size / f.font->FontSize;
    float x = pos.x;
    each_advance(*f.font, f.size, shown, true, [&](ImWchar c, float advance) {
        const float own = f.font->GetCharAdvance(c) * scale;
        f.font->RenderChar(&painter(), f.size, ImVec2(x + (advance - own) * 0.5f, pos.y), color, c);
        x += advance;
    });
}

Ui::FittedLine Ui::fit_line(const Font& f, std::string_view text, float width, bool tabular) {
    // Past the characters that could show, nothing of the text is looked at.
    const std::string_view head = utf8::first_code_points(text, characters_that_could_show(width, f.size));
    std::string_view shown = drawn(f, head);
    ImVec2 size = measure_line(f, shown, tabular);
    if (head.size() == text.size() && size.x <= width) return {shown, size, text, false};
    fitted_ = cut_with_ellipsis(head, [&](std::string_view candidate) {
        return measure_line(f, drawn(f, candidate), tabular).x <= width;
    });
    shown = drawn(f, fitted_);
    size = measure_line(f, shown, tabular);
    return {shown, size, fitted_, true};
}

void Ui::label_fit(std::string_view text, const TextStyle& style, float width) {
    const Font f = fonts_.get(style.family, style.size);
    const float w = width >= 0.0f ? width : std::max(available().x, 0.0f);
    const FittedLine line = fit_line(f, text, w, style.tabular);
    const ImRect rect = next(line.size);
    draw_line(f, rect.Min, style.color, line.shown, style.tabular);
    if (recorder_ != nullptr) recorder_->add_text(line.text, rect.Min, rect.Max);
    // A reader reads the whole text (up to a bound), not only what fits.
    tell({ImGui::GetID("##label"), ItemKind::Label, text, rect});
    if (line.cut && hovering(rect)) tooltip(text);
}

void Ui::label_fit_middle(std::string_view text, std::size_t kept, const TextStyle& style, float width) {
    const Font f = fonts_.get(style.family, style.size);
    const float w = width >= 0.0f ? width : std::max(available().x, 0.0f);
    kept = std::min(kept, text.size());
    const std::string tail(text.substr(text.size() - kept));
    const auto wide = [&](std::string_view candidate) { return measure_line(f, drawn(f, candidate), style.tabular).x; };
    // What fits whole, and what cannot keep its end whole either, is a line cut at its end.
    if (wide(text) <= w || wide("\u2026" + tail) > w) {
        label_fit(text, style, w);
        return;
    }
    const std::string line = cut_with_ellipsis(text.substr(0, text.size() - kept), [&](std::string_view candidate) {
                                 return wide(std::string(candidate) + tail) <= w;
                             }) + tail;
    const std::string_view shown = drawn(f, line);
    const ImRect rect = next(measure_line(f, shown, style.tabular));
    draw_line(f, rect.Min, style.color, shown, style.tabular);
    if (recorder_ != nullptr) recorder_->add_text(line, rect.Min, rect.Max);
    if (hovering(rect)) tooltip(text);
}

bool Ui::hovering(const ImRect& rect) const {
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
           ImGui::IsMouseHoveringRect(rect.Min, rect.Max);
}

void Ui::tooltip(std::string_view text) {
    const std::string_view head = utf8::first_code_points(text, kTooltipCharacters);
    std::string whole(head);
    if (head.size() < text.size()) whole.append("\u2026");
    if (recorder_ != nullptr) recorder_->add_tooltip(whole);
    const Font f = fonts_.get(Family::Proportional, kTooltipTextSize);
    const std::string_view shown = drawn(f, whole);
    const float wrap = std::max(std::min(kTooltipWidth, screen_size().x - 32.0f), 1.0f);
    const ImVec2 size = measure(f, shown, wrap);
    ImGui::BeginTooltip();
    // A tooltip that appears is measured in a frame of its own, hidden: the frame that shows it
    // must follow at once, also in a window that otherwise sleeps until the next input.
    if (ImGui::GetCurrentWindow()->HiddenFramesCannotSkipItems > 0) animate();
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    if (f.font != nullptr) {
        ImGui::GetWindowDrawList()->AddText(f.font, f.size, pos, rgb(palette::kText), shown.data(),
                                            shown.data() + shown.size(), wrap);
    }
    ImGui::EndTooltip();
}

}  // namespace ui::kit
