// Text and progress bars: items that are drawn, not interacted with.
#include "ui/kit/ui.h"

#include <algorithm>
#include <cmath>

namespace ui::kit {

// The result may view scratch_, which other calls write too, so use it up before preparing another
// text.
std::string_view Ui::drawn(const Font& f, std::string_view text) { return fonts_.prepare(f.font, text, scratch_); }

// Without a font the width is 0 but the height stays one line, so the layout keeps its place. A
// `wrap` of 0 leaves the text unwrapped.
ImVec2 Ui::measure(const Font& f, std::string_view shown, float wrap) const {
    if (f.font == nullptr) return {0, f.size};
    return f.font->CalcTextSizeA(f.size, kHuge, wrap, shown.data(), shown.data() + shown.size());
}

ImVec2 Ui::text_size(std::string_view text, float size, Family family, bool tabular) {
    const Font f = fonts_.get(family, size);
    return measure_line(f, drawn(f, text), tabular);
}

void Ui::label(std::string_view text, const TextStyle& style) {
    const Font f = fonts_.get(style.family, style.size);
    const std::string_view shown = drawn(f, text);
    const ImRect rect = next(measure_line(f, shown, style.tabular));
    draw_line(f, rect.Min, style.color, shown, style.tabular);
    if (recorder_ != nullptr) recorder_->add_text(text, rect.Min, rect.Max);
    tell({ImGui::GetID("##label"), ItemKind::Label, text, rect});
}

void Ui::label_wrapped(std::string_view text, const TextStyle& style) {
    const Font f = fonts_.get(style.family, style.size);
    const std::string_view shown = drawn(f, text);
    // ImGui takes a wrap width of 0 as no wrapping, so a layout with no room left still wraps at
    // 1.
    const float wrap = std::max(available().x, 1.0f);
    const ImRect rect = next(measure(f, shown, wrap));
    painter().AddText(f.font, f.size, rect.Min, style.color, shown.data(), shown.data() + shown.size(), wrap);
    if (recorder_ != nullptr) recorder_->add_text(text, rect.Min, rect.Max);
    tell({ImGui::GetID("##label"), ItemKind::Label, text, rect});
}

// Takes no space from the layout: the caller picks the spot. A 40 by 20 text centred on (100, 50)
// starts at (80, 40).
void Ui::text_centred(ImVec2 centre, std::string_view text, const TextStyle& style) {
    const Font f = fonts_.get(style.family, style.size);
    const std::string_view shown = drawn(f, text);
    const ImVec2 size = measure_line(f, shown, style.tabular);
    const ImVec2 min(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f);
    draw_line(f, min, style.color, shown, style.tabular);
    if (recorder_ != nullptr) recorder_->add_text(text, min, ImVec2(min.x + size.x, min.y + size.y));
}

void Ui::progress_bar(float fraction, Color fill, float height) {
    const float width = std::max(available().x, 0.0f);
    const ImRect rect = next(ImVec2(width, height));
    // Clamping alone would let NaN through. 1.5 fills the bar, while NaN and either infinity leave
    // it empty.
    const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    const float radius = height * 0.5f;
    ImDrawList& p = painter();
    p.AddRectFilled(rect.Min, rect.Max, rgb(palette::kSunken), radius);
    // The fill follows the track's rounded ends, also while it is shorter than they are round.
    if (f > 0.0f) ImGui::RenderRectFilledRangeH(&p, rect, fill, 0.0f, f, radius);
    if (a11y_ != nullptr) {
        // A range the caller described beforehand wins; otherwise the clamped fraction is
        // reported, matching the fill drawn.
        Describe d = a11y_->take_description().value_or(Describe{});
        if (!d.range) d.range = a11y::Range{f, 0.0, 1.0, 0.0};
        accessible_item(rect, a11y::Role::ProgressBar, {}, std::move(d));
    }
}

}  // namespace ui::kit
