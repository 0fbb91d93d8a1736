// Buttons, check boxes, sliders, hyperlinks and the pointer sensing they share.
#include "ui/kit/ui.h"

#include <algorithm>

namespace ui::kit {

namespace {

// Held is tested before hovered because a pressed item is normally under the pointer too, and the
// pressed look has to win. Check boxes, the slider's knob and a switch that is off take their fill
// from here.
Color state_fill(bool hovered, bool held) {
    if (held) return rgb(palette::kBorder);
    if (hovered) return rgb(palette::kHover);
    return rgb(palette::kCard);
}

Color state_button_fill(bool hovered, bool held) {
    if (held) return rgb(0x373737);
    if (hovered) return rgb(0x464646);
    return rgb(0x3C3C3C);
}

// The accent shows only while the pointer rests on the item; pressing it puts the plain border
// back, which together with the fill marks the press.
Color state_border(bool hovered, bool held) {
    return hovered && !held ? rgb(palette::kAccent) : rgb(palette::kBorder);
}

Color state_stroke(bool hovered, bool held) {
    return hovered || held ? rgb(palette::kText) : rgb(palette::kSecondary);
}

// Small captions on the accent fill are dark, so that they keep a contrast of 4.5:1 (light ones
// have 3.7:1 there); from the size of large text on, 3:1 is enough and they stay light.
std::uint32_t caption_colour(const ButtonStyle& style) {
    constexpr float kLargeText = 18.0f;
    // A frameless button gets no accent fill in button(), so its caption stays light even when
    // selected. A selected, framed button has a dark caption at 17 points and a light one at 18.
    return style.selected && !style.frameless && style.text_size < kLargeText ? palette::kBackground : palette::kText;
}

// Scales the alpha the colour already has and leaves its other channels alone. The result is
// truncated: an opaque colour at 0.5 gives 127.5, stored as 127. `alpha` must lie in 0..1, or the
// product no longer fits the alpha byte.
Color faded(Color c, float alpha) {
    const float a = static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) * alpha;
    return (c & ~IM_COL32_A_MASK) | (static_cast<ImU32>(a) << IM_COL32_A_SHIFT);
}

}  // namespace

// The whole of `id` is hashed within ImGui's current ID scope, so it must be unique there. Without
// a caption, the part of `id` meant for display becomes the item's name.
Response Ui::interact(const ImRect& rect, std::string_view id, bool sense_drag, std::string_view caption) {
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    return sense(rect, gid, caption.empty() ? display_part(id) : caption, sense_drag, kCornerRadius);
}

Response Ui::link_area(const ImRect& rect, std::string_view id) {
    const Response r = interact(rect, id);
    if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    return r;
}

Response Ui::sense(const ImRect& rect, ImGuiID gid, std::string_view caption, bool sense_drag, float radius) {
    Response r;
    r.rect = rect;
    r.focused = focusable(gid, rect);
    r.keyboard = gid == GImGui->NavId;
    r.id = gid;
    // ItemAdd returns false for an item clipped out of view. The caller then gets the rect, the id
    // and the two focus flags, with no hover, click or drag, and the item is neither recorded nor
    // told.
    if (!ImGui::ItemAdd(rect, gid)) return r;
    record(caption, rect, true, false, r.focused);
    tell({gid, ItemKind::Area, caption, rect});
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(rect, gid, &hovered, &held);
    r.hovered = hovered;
    const ImGuiIO& io = ImGui::GetIO();
    // Space (ImGui's activation of the focused item) or Enter: the item as a whole, no position.
    const bool by_key = (pressed && GImGui->NavActivateId == gid) || entered(gid) ||
                        requested(gid, a11y::Request::Kind::Activate);
    // The limit below is a squared distance, so 16 means 4 points: a pointer that strayed 3 across
    // and 2 down (13) still clicks, one that strayed 4 and 1 (17) does not. ImGui keeps the
    // farthest distance of the press, so coming back to the start does not turn a drag into a
    // click again.
    if (by_key) {
        r.clicked = true;
    } else if (pressed) {
        // A press that moved more than a few points before its release is a drag, not a click.
        // The distance is measured from where the button went down.
        r.clicked = !sense_drag || io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] <= 16.0f;
        if (r.clicked) r.click_pos = io.MousePos;
    }
    // Holding Space makes the item held as well, so the source of the active item is checked to
    // let only the mouse drag.
    if (sense_drag && held && !by_key && GImGui->ActiveIdSource == ImGuiInputSource_Mouse) {
        r.dragging = true;
        // Movement counts from the press on: in the frame of the press the pointer's delta is its
        // travel before the button went down (onto the item, say), which is no drag.
        if (!io.MouseClicked[ImGuiMouseButton_Left]) r.drag_delta = io.MouseDelta;
    }
    if (r.focused) focus_outline(rect, radius);
    return r;
}

// Callers unpack the result by position as hovered, held, clicked and focused, so the order of
// Press's fields must stay in step with them.
Ui::Press Ui::press(const ImRect& rect, ImGuiID id, bool enabled) {
    Press p;
    // A disabled item takes no focus, and ImGui's navigation passes over it.
    p.focused = enabled && focusable(id, rect);
    // ItemAdd runs for a disabled item too, so ImGui still knows of it, but `enabled` then stops
    // everything after it: neither pointer, key nor a reader's request can click it. The key is
    // asked about only when ButtonBehavior reports no press, and the reader's request only when
    // neither did.
    if (ImGui::ItemAdd(rect, id, nullptr, enabled ? 0 : ImGuiItemFlags_Disabled) && enabled) {
        p.clicked = ImGui::ButtonBehavior(rect, id, &p.hovered, &p.held) || entered(id) ||
                    requested(id, a11y::Request::Kind::Activate);
    }
    return p;
}

bool Ui::button(std::string_view caption, const ButtonStyle& style) {
    const std::string_view visible = display_part(caption);
    const Font f = fonts_.get(Family::Medium, style.text_size);
    // `shown` is the text as it is measured and drawn; the record and the reader get `visible`,
    // the caption before that conversion.
    const std::string_view shown = drawn(f, visible);
    const ImVec2 text = measure(f, shown);
    ImVec2 size(text.x + style.padding.x * 2.0f, text.y + style.padding.y * 2.0f);
    size.x = std::max({size.x, style.min_size.x, kInteractiveWidth});
    size.y = std::max({size.y, style.min_size.y, kInteractiveHeight});
    // An explicit size replaces the computed one on its axis, even if it is smaller than the text
    // or the interactive minimum; zero keeps the computed one.
    if (style.size.x > 0.0f) size.x = style.size.x;
    if (style.size.y > 0.0f) size.y = style.size.y;
    const ImRect rect = next(size);
    // The ID comes from the full caption rather than the visible part, so buttons that show the
    // same text can be told apart by the rest of it.
    const ImGuiID id = ImGui::GetID(caption.data(), caption.data() + caption.size());
    const auto [hovered, held, clicked, focused] = press(rect, id, style.enabled);
    const float alpha = style.enabled ? 1.0f : 0.5f;
    ImDrawList& p = painter();
    // A selectable button that is neither selected, hovered nor held goes without a frame; a plain
    // one has it in every state. Frameless wins over all of these.
    const bool framed = !style.frameless && (!style.selectable || style.selected || hovered || held);
    if (framed) {
        // The accent of a selected button beats the style's own fill, which beats the state's
        // fill. With either of the first two, only the border still answers to hovering.
        Color fill = style.fill.value_or(state_button_fill(hovered, held));
        if (style.selected) fill = rgb(palette::kAccent);
        p.AddRectFilled(rect.Min, rect.Max, faded(fill, alpha), style.radius);
        p.AddRect(ImVec2(rect.Min.x + 0.5f, rect.Min.y + 0.5f), ImVec2(rect.Max.x - 0.5f, rect.Max.y - 0.5f),
                  faded(state_border(hovered, held), alpha), style.radius, 0, 1.0f);
    } else if (style.outlined) {
        p.AddRect(ImVec2(rect.Min.x + 0.5f, rect.Min.y + 0.5f), ImVec2(rect.Max.x - 0.5f, rect.Max.y - 0.5f),
                  faded(rgb(palette::kMuted), alpha), style.radius, 0, 1.0f);
    }
    const Color color = faded(style.text_color.value_or(rgb(caption_colour(style))), alpha);
    // The last argument intersects this clip with the current one, so a button half scrolled out
    // of a panel does not draw its caption beyond the panel. A caption too wide for the button
    // loses the same amount at both ends: 60 points centred in 50 lose 5 on each side.
    p.PushClipRect(rect.Min, rect.Max, true);
    p.AddText(f.font, f.size, ImVec2(rect.GetCenter().x - text.x * 0.5f, rect.GetCenter().y - text.y * 0.5f), color,
              shown.data(), shown.data() + shown.size());
    p.PopClipRect();
    if (focused) focus_outline(rect, style.radius);
    record(visible, rect, style.enabled, style.selected, focused);
    tell({id, style.selectable ? ItemKind::Choice : ItemKind::Button, visible, rect, style.enabled, style.selected});
    return clicked;
}

bool Ui::checkbox(std::string_view id, bool& value, std::string_view caption) {
    const Font f = fonts_.get(Family::Proportional, kBodySize);
    const std::string_view shown = caption.empty() ? std::string_view() : drawn(f, caption);
    const float text_width = caption.empty() ? 0.0f : kCheckboxGap + measure(f, shown).x;
    // The item spans box and caption, so a click on the text toggles the box as well.
    const ImRect rect = next(ImVec2(std::max(kInteractiveWidth, kCheckboxSize + text_width), kInteractiveHeight));
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    const auto [hovered, held, clicked, focused] = press(rect, gid);
    // The value flips before anything is drawn, so the check mark, the record and the reader's
    // node show the new state in the frame of the click.
    if (clicked) value = !value;
    const ImVec2 box_min(rect.Min.x, rect.GetCenter().y - kCheckboxSize * 0.5f);
    const ImVec2 box_max(box_min.x + kCheckboxSize, box_min.y + kCheckboxSize);
    ImDrawList& p = painter();
    p.AddRectFilled(box_min, box_max, state_fill(hovered, held), kCornerRadius);
    p.AddRect(ImVec2(box_min.x + 0.5f, box_min.y + 0.5f), ImVec2(box_max.x - 0.5f, box_max.y - 0.5f),
              state_border(hovered, held), kCornerRadius, 0, 1.0f);
    if (value) {
        const float pad = (kCheckboxSize - kCheckboxInner) * 0.5f;
        ImGui::RenderCheckMark(&p, ImVec2(box_min.x + pad, box_min.y + pad), state_stroke(hovered, held),
                               kCheckboxInner);
    }
    if (!caption.empty()) {
        const ImVec2 text = measure(f, shown);
        p.AddText(f.font, f.size, ImVec2(box_max.x + kCheckboxGap, rect.GetCenter().y - text.y * 0.5f),
                  rgb(palette::kText), shown.data(), shown.data() + shown.size());
    }
    // Without a caption the item may be wider than its box to meet the interactive minimum, so the
    // outline then follows the box alone.
    if (focused) focus_outline(caption.empty() ? ImRect(box_min, box_max) : rect);
    record(caption.empty() ? display_part(id) : caption, rect, true, value, focused);
    tell({gid, ItemKind::CheckBox, caption.empty() ? display_part(id) : caption, rect, true, value});
    return clicked;
}

bool Ui::toggle(std::string_view id, bool& value, std::string_view caption) {
    // With a caption the switch takes the whole row, text at the left and track at the right, and
    // all of it is clickable. Without one the item is just as wide as the track.
    const float width = caption.empty() ? kSwitchWidth : std::max(available().x, kSwitchWidth);
    const ImRect rect = next(ImVec2(width, kInteractiveHeight));
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    const auto [hovered, held, clicked, focused] = press(rect, gid);
    if (clicked) value = !value;
    ImDrawList& p = painter();
    if (!caption.empty()) {
        const Font f = fonts_.get(Family::Proportional, kBodySize);
        const std::string_view shown = drawn(f, caption);
        const ImVec2 text = measure(f, shown);
        p.AddText(f.font, f.size, ImVec2(rect.Min.x, rect.GetCenter().y - text.y * 0.5f), rgb(palette::kText),
                  shown.data(), shown.data() + shown.size());
    }
    // The track at the right end of the item, the knob at its on (right) or off (left) end.
    const float half = kSwitchHeight * 0.5f;
    const ImVec2 track_min(rect.Max.x - kSwitchWidth, rect.GetCenter().y - half);
    const ImVec2 track_max(rect.Max.x, rect.GetCenter().y + half);
    p.AddRectFilled(track_min, track_max, value ? rgb(palette::kAccent) : state_fill(hovered, held), half);
    // Off, the track's outline is the grey of large text: 3:1 and more on any panel, so the
    // switch shows its shape and which end the knob is at.
    const Color off_outline = hovered && !held ? rgb(palette::kAccent) : rgb(palette::kMuted);
    p.AddRect(ImVec2(track_min.x + 0.5f, track_min.y + 0.5f), ImVec2(track_max.x - 0.5f, track_max.y - 0.5f),
              value ? rgb(palette::kAccent) : off_outline, half, 0, 1.0f);
    // The knob's centre lies `half` from the track's end, so a radius 4 points smaller leaves a
    // 4-point gap at the end, above and below.
    const float knob = half - 4.0f;
    const ImVec2 centre(value ? track_max.x - half : track_min.x + half, rect.GetCenter().y);
    p.AddCircleFilled(centre, knob, value ? rgb(palette::kText) : state_stroke(hovered, held), 24);
    if (focused) focus_outline(caption.empty() ? ImRect(track_min, track_max) : rect, caption.empty() ? half : kCornerRadius);
    record(caption.empty() ? display_part(id) : caption, rect, true, value, focused);
    tell({gid, ItemKind::CheckBox, caption.empty() ? display_part(id) : caption, rect, true, value});
    return clicked;
}

bool Ui::slider(std::string_view id, float& value, float min, float max) {
    // As wide as the row, and never narrower than a knob's travel can be aimed in.
    const float width = std::max(available().x, kSliderWidth);
    const ImRect rect = next(ImVec2(width, kInteractiveHeight));
    const ImGuiID gid = ImGui::GetID(id.data(), id.data() + id.size());
    bool hovered = false;
    bool held = false;
    // Only carries the focus flag to arrow_step(), which takes a Response.
    Response keys;
    keys.focused = focusable(gid, rect);
    if (ImGui::ItemAdd(rect, gid)) {
        ImGui::ButtonBehavior(rect, gid, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    }
    // Only the pointer drags the knob; Space on a focused slider holds it without moving it.
    held = held && GImGui->ActiveIdSource == ImGuiInputSource_Mouse;
    const float radius = kInteractiveHeight * 0.4f;
    // The knob's centre travels between x0 and x1, a radius inside each edge, so the knob never
    // leaves the item. With a rect from 0 to 200 and a radius of 8, travel runs from 8 to 192; a
    // pointer at 100 gives t = 0.5, which is 5 in a range of 0 to 10.
    const float x0 = rect.Min.x + radius;
    const float x1 = rect.Max.x - radius;
    const float span = max - min;
    bool changed = false;
    // Both checks matter: the first keeps the division below from a zero width, the second ignores
    // an empty or reversed range.
    if (held && x1 > x0 && span > 0.0f) {
        const float t = std::clamp((ImGui::GetIO().MousePos.x - x0) / (x1 - x0), 0.0f, 1.0f);
        const float v = min + t * span;
        // A knob held still reports no change, so the caller hears only of real moves.
        if (v != value) {
            value = v;
            changed = true;
        }
    }
    // Right and Left step a focused slider by a twentieth of its range.
    if (const int step = arrow_step(keys, false); step != 0 && span > 0.0f) {
        // In a range of 0 to 10 a step is 0.5; from 9.8 a step up stops at 10.
        const float v = std::clamp(value + static_cast<float>(step) * span / 20.0f, min, max);
        if (v != value) {
            value = v;
            changed = true;
        }
    }
    // A value a reader asked for.
    if (const std::optional<double> asked = requested_number(gid); asked && span > 0.0f) {
        const float v = std::clamp(static_cast<float>(*asked), min, max);
        if (v != value) {
            value = v;
            changed = true;
        }
    }
    // A value outside the range draws the knob at the nearer end but is not itself altered; an
    // empty range puts the knob at the left.
    const float t = span > 0.0f ? std::clamp((value - min) / span, 0.0f, 1.0f) : 0.0f;
    const float cx = x0 + t * (x1 - x0);
    const float cy = rect.GetCenter().y;
    ImDrawList& p = painter();
    const float half = kSliderRail * 0.5f;
    p.AddRectFilled(ImVec2(rect.Min.x, cy - half), ImVec2(rect.Max.x, cy + half), rgb(palette::kCard), half);
    if (cx > rect.Min.x) {
        p.AddRectFilled(ImVec2(rect.Min.x, cy - half), ImVec2(cx, cy + half), rgb(palette::kAccent), half);
    }
    p.AddCircleFilled(ImVec2(cx, cy), radius, state_fill(hovered, held), 32);
    p.AddCircle(ImVec2(cx, cy), radius, state_stroke(hovered, held), 32, 1.0f);
    if (keys.focused) focus_outline(rect);
    record(display_part(id), rect, true, false, keys.focused);
    // Told after all three kinds of input, so the reader gets this frame's value. The step matches
    // that of the arrow keys.
    tell({gid, ItemKind::Slider, display_part(id), rect, true, false,
          a11y::Range{value, min, max, static_cast<double>(span) / 20.0}});
    return changed;
}

void Ui::hyperlink(const std::string& address, float size) { hyperlink(address, address, size); }

void Ui::hyperlink(std::string_view caption, const std::string& address, float size) {
    const Font f = fonts_.get(Family::Proportional, size);
    const std::string_view shown = drawn(f, caption);
    // An address wider than the space left (in the smallest window) goes on over more lines.
    const float room = std::max(available().x, 1.0f);
    // Zero means no wrapping, which is why `room` is kept at 1 or more. The same `wrap` goes to
    // measure() and AddText, so the clickable rect fits the lines drawn.
    const float wrap = measure(f, shown).x > room ? room : 0.0f;
    const ImRect rect = next(measure(f, shown, wrap));
    // The ID is that of the address, not the caption, so two links to one address need different
    // ID scopes.
    const ImGuiID id = ImGui::GetID(address.c_str());
    const auto [hovered, held, clicked, focused] = press(rect, id);
    if (focused) focus_outline(rect, 0.0f);
    painter().AddText(f.font, f.size, rect.Min, rgb(palette::kAccent), shown.data(), shown.data() + shown.size(), wrap);
    if (hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        // The address goes in as an argument, not as the format, because it may contain percent
        // signs.
        ImGui::SetTooltip("%s", address.c_str());
    }
    if (clicked) platform_.open_url(address);
    record(caption, rect, true, false, focused);
    // The description applies to the next node, so it must be given before tell() makes that node.
    // A caption that is the address itself needs none.
    if (caption != address) describe_next(described_as(address));
    tell({id, ItemKind::Link, caption, rect});
}

}  // namespace ui::kit
