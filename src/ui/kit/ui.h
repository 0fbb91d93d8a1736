#pragma once

// The layout layer over Dear ImGui, which every view is written against: one Ui for one frame,
// and the Scopes that close what it opens. Where each part lives:
//
//   ui.h, ui.cpp       the class; the layout stack (back at its base when a frame ends), the
//                      placement of items, per-widget memory
//   layout.cpp         layout scopes: rows, right-to-left rows, columns, bottom-up, frames,
//                      regions, identity scopes; windows: panels, dialogs, foreground areas
//   scroll.cpp         scroll areas and row-virtualised lists
//   buttons.cpp        buttons, check boxes, switches, sliders, hyperlinks, link areas and the
//                      pointer sensing they share
//   painting.cpp       labels, wrapped labels, progress bars, centred text, text sizes
//   text_line.cpp      one line of text: digits in equal cells, a line cut with an ellipsis, its
//                      tooltip
//   text_input.cpp     single-line text fields, drawn in visual order, and their caret
//   keyboard.cpp       keyboard focus: the Tab order, Enter, arrow steps, the focus outline
//
// and beside the class:
//
//   style.h, color.h   the theme's metrics and styles (text, buttons, rows, frames), colours
//   fonts.h            fonts by family and size in the baked atlas
//   system_fonts.h, fallback_glyphs.h
//                      glyphs for characters Inter lacks, from the system's fonts
//   stand_ins.h, typing.h
//                      characters beyond 16 bits inside ImGui, and typed text on its way in
//   visual_order.h, line_layout.h, line_fit.h, utf8.h
//                      right-to-left text, where a field's characters are drawn, cutting a line
//                      to a width, walking UTF-8
//   recorder.h         the captions and rectangles of a frame, for tests
//   accessible.h, accessible.cpp
//                      the frame's accessible tree for screen readers, and what they ask of it

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "host/platform.h"
#include "ui/kit/accessible.h"
#include "ui/kit/fonts.h"
#include "ui/kit/recorder.h"
#include "ui/kit/style.h"
#include "ui/kit/typing.h"

namespace ui::kit {

class Ui;

// Ends a layout scope (row, column, frame, window, ...) when it goes out of scope.
class [[nodiscard]] Scope {
public:
    explicit Scope(Ui* ui) : ui_(ui) {}
    Scope(Scope&& other) noexcept : ui_(other.ui_) { other.ui_ = nullptr; }
    Scope& operator=(Scope&&) = delete;
    Scope(const Scope&) = delete;
    ~Scope();

private:
    Ui* ui_;
};

// What the pointer did to an item this frame.
struct Response {
    ImRect rect;
    bool hovered = false;
    bool clicked = false;  // primary click, or keyboard activation (Space or Enter)
    bool focused = false;  // has the keyboard focus, shown by the focus outline
    bool keyboard = false;  // has the keyboard focus, shown or not (a click gives it too)
    bool dragging = false;
    ImVec2 drag_delta{0.0f, 0.0f};  // pointer movement this frame while dragging, after the press
    std::optional<ImVec2> click_pos;  // where the pointer clicked; none for a key's activation
    ImGuiID id = 0;                   // the item's identity
};

// The layout layer over Dear ImGui. Views describe panels, frames, rows that centre their items
// vertically, right-to-left groups, bottom-up scopes and the theme's widgets; the layer places
// them, draws them in the theme's looks and senses the pointer. One Ui lives for one frame.
class Ui {
public:
    // `text` brings the typed text ImGui cannot take (see TextBridge); `accessibility` is there
    // while a screen reader reads the window.
    Ui(Fonts& fonts, host::Platform& platform, Recorder* recorder = nullptr, TextBridge* text = nullptr,
       Accessibility* accessibility = nullptr);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    host::Platform& platform() { return platform_; }
    const Fonts& fonts() const { return fonts_; }
    // Input time of this frame, seconds.
    double time() const { return platform_.input_time(); }
    // The window's content rectangle.
    ImVec2 screen_size() const;
    // Wider than tall (a square window counts as portrait).
    bool landscape() const;
    // Where the pointer is, in window coordinates.
    ImVec2 pointer() const;

    // ---- layout ------------------------------------------------------------------------------
    // Space left in the current layout: width to the right edge, height to the bottom edge (in a
    // row: the row's height).
    ImVec2 available() const;
    // An empty advance of exactly n points along the current layout direction. The item spacing
    // separates items only, so after a leading space none is added; between two items the space
    // adds to it.
    void space(float n);
    // A left-to-right row as wide as the space left; items are centred vertically.
    Scope row(const RowStyle& style = {});
    // The rest of the current row, filled from its right edge leftwards.
    Scope right_to_left(float spacing = kItemSpacing);
    // A top-to-bottom column. Inside a row it is one item of the row, as wide as its content;
    // elsewhere it takes the full width, with its items aligned left or centred.
    Scope column(Align align = Align::Left, float spacing = kItemSpacing);
    // The space left, filled from the bottom upwards, items centred horizontally.
    Scope bottom_up(float spacing = kItemSpacing);
    // A frame drawn behind its content: fill, inner margin, outline, corner radius. It is as wide
    // as the space left (or `width` when given).
    Scope frame(const FrameStyle& style, float width = -1.0f);
    // A top-to-bottom layout inside an explicit rectangle (its own clip and identity).
    Scope region(const char* id, const ImRect& rect);
    // A vertical scroll area over the space left. max_height < 0 fills the height left; otherwise
    // it is at most that high and no higher than its content. The margin pads its content. An
    // area shows its top whenever the window around it opens.
    Scope scroll_area(const char* id, float max_height = -1.0f, Margin content_margin = {});
    // The content of the innermost window or scroll area is at least this wide.
    void min_content_width(float width);
    // Builds only the rows of a long list that intersect the visible part of the current scroll
    // area: `build(r)` lays out row r; every row is `row_height` high plus the spacing between
    // rows. A revealed row is built too, wherever it is, so that an item of it can take the
    // keyboard focus and be scrolled to.
    void virtual_rows(int count, float row_height, const std::function<void(int)>& build,
                      const RowsStyle& style = {});
    // Widget identity scope for lists of similar items.
    Scope push_id(int id);
    Scope push_id(const char* id);

    // ---- windows -----------------------------------------------------------------------------
    // A fixed panel over `rect` with the frame's fill, inner margin and outline. Tab visits the
    // panels by `tab_rank` first (equal ranks in the order they are laid out).
    Scope panel(const char* id, const ImRect& rect, const FrameStyle& style, int tab_rank = 0);
    // A dialog window: title bar with a close button, not collapsible, not resizable, its centre
    // pinned to the centre of the window. `open` is cleared when the close button is used; without
    // `open` there is no close button. While dialogs are shown, Tab keeps to the last one laid out.
    Scope dialog(const char* title, bool* open);
    // A borderless area on top of everything, its top-left corner at `pos`.
    Scope foreground_area(const char* id, ImVec2 pos);

    // ---- items -------------------------------------------------------------------------------
    // Reserves a rectangle of this size in the current layout.
    ImRect allocate(ImVec2 size);
    // The rectangle of the item or scope placed last (a frame or row once it has closed).
    ImRect last_rect() const { return last_rect_; }
    // Senses clicks (and drags) on a rectangle reserved with allocate (or on the rectangle of
    // items already placed, making them one control). Tests find it by `caption`, by default the
    // visible part of `id`.
    Response interact(const ImRect& rect, std::string_view id, bool sense_drag = false, std::string_view caption = {});
    // Items already placed (a card's texts, say), made one control: a click on them, or Space or
    // Enter while it has the focus, activates it; the pointer shows a hand over it.
    Response link_area(const ImRect& rect, std::string_view id);
    void label(std::string_view text, const TextStyle& style = {});
    // One line of text no wider than `width` (the space left when negative): a longer text ends
    // with an ellipsis, and shows whole in a tooltip while the pointer is over it. Only the start
    // that could show is ever looked at, so a text of any length costs what a short one does.
    void label_fit(std::string_view text, const TextStyle& style = {}, float width = -1.0f);
    // The same, but cut in the middle: the last `kept` bytes (a path's file name) stay whole,
    // and the ellipsis stands where the start was cut ("/home/ann/…/history.csv").
    void label_fit_middle(std::string_view text, std::size_t kept, const TextStyle& style = {}, float width = -1.0f);
    void label_wrapped(std::string_view text, const TextStyle& style = {});
    // A button; the caption may carry an identity suffix after "##". True when clicked.
    bool button(std::string_view caption, const ButtonStyle& style = {});
    // A check box bound to `value`, with its caption to the right when one is given (a click on
    // the caption counts); true when clicked.
    bool checkbox(std::string_view id, bool& value, std::string_view caption = {});
    // An on/off switch bound to `value`: a rounded track, in the accent colour while on, with a
    // knob at its on or off end. With a caption, it is a row as wide as the space left, the
    // caption at the left and the switch at the right, all of it clickable. True when clicked.
    bool toggle(std::string_view id, bool& value, std::string_view caption = {});
    // A horizontal slider over [min, max] without a read-out, as wide as the space left; true
    // when the value changed.
    bool slider(std::string_view id, float& value, float min, float max);
    void progress_bar(float fraction, Color fill = rgb(palette::kAccent), float height = kInteractiveHeight);
    // A single-line text field with hint text; true in the frame Enter was pressed in it.
    bool text_field(std::string_view id, std::string& text, const char* hint, const TextFieldStyle& style = {});
    // An address shown as a link; a click asks the desktop to open it.
    void hyperlink(const std::string& address, float size = kBodySize);
    // A link that reads `caption` and opens `address`; the address shows on hover.
    void hyperlink(std::string_view caption, const std::string& address, float size = kBodySize);

    // ---- keyboard ----------------------------------------------------------------------------
    // Every interactive item takes the keyboard focus: Tab and Shift+Tab visit them all, across
    // panels, in layout order; arrows move within a panel or dialog; Space or Enter activates the
    // focused item. The focus shows as the toolkit's outline once the keyboard is used, and hides
    // again on a click.
    //
    // A text field has the keyboard: plain keys type into it (the plain shortcuts are off).
    bool typing() const;
    // Space activates the focused item in this frame, so it is not a shortcut.
    bool activating() const;
    // The next item that can take the keyboard focus takes it at the end of this frame (a text
    // field then starts editing, so typing goes into it) and is scrolled into view. Its outline
    // shows, unless the pointer clicked a moment ago.
    void focus_next();
    // For a focused item that steps a value with arrow keys (a wheel with Up and Down, a slider
    // with Right and Left): +1 for Up (vertical) or Right, −1 for Down or Left, 0 without such a
    // key. The key then steps the value instead of moving the focus.
    int arrow_step(const Response& item, bool vertical);
    // For an item with the keyboard (a wheel): +1 for Page Up, −1 for Page Down, 0 without.
    int page_step(const Response& item);
    // The digits typed on an item with the keyboard since the last frame, in order; they go to
    // it and nowhere else.
    std::string typed_digits(const Response& item);

    // ---- screen readers ----------------------------------------------------------------------
    // Every item the layer lays out is a node of the frame's accessible tree, with its caption as
    // its name; views add what a caption does not tell. Nothing of it costs while no reader reads.
    //
    // Whether a screen reader reads this frame.
    bool accessible() const { return a11y_ != nullptr; }
    // What the next node (an item or a group) is to a reader, beyond its caption and kind; said
    // twice, the two are joined (a widget adds its value to the name its caller gave).
    void describe_next(Describe d);
    // The nodes laid out until the scope closes, as one group: a list, a card, the tabs. Groups in
    // one identity scope are told apart by `id`, or else by their order.
    Scope group(a11y::Role role, std::string_view name = {}, std::string_view id = {});
    // A node for something painted, over its rectangle (a progress ring).
    void accessible_item(const ImRect& rect, a11y::Role role, std::string_view name, Describe more = {});
    // The value a reader asked for an item that steps a value of its own (a time wheel), once.
    std::optional<double> requested_value(const Response& item);

    // ---- frames ------------------------------------------------------------------------------
    // Between changes the window sleeps: a frame is drawn when input comes, when the clocks
    // change, and when something on screen asked for it here.
    //
    // Something drawn in this frame moves on: the next frame comes at the display's next tick.
    void animate() { platform_.request_repaint(); }
    // Something drawn in this frame changes at input time `at` (seconds, as time()): a frame comes
    // then at the latest.
    void redraw_at(double at) { platform_.request_frame_at(at); }

    // ---- painting ----------------------------------------------------------------------------
    ImDrawList& painter();
    ImVec2 text_size(std::string_view text, float size, Family family = Family::Proportional, bool tabular = false);
    // Draws one line of text centred on a point: part of a picture or of an item, not told to
    // screen readers by itself.
    void text_centred(ImVec2 centre, std::string_view text, const TextStyle& style);

    // ---- used by scopes ----------------------------------------------------------------------
    void end_scope();

private:
    enum class Kind : unsigned char { Vertical, Row, RightToLeft, BottomUp };
    enum class Closing : unsigned char {
        None, Row, RightToLeft, ColumnInRow, Column, BottomUp, Frame, Region, ScrollArea, Window, Id, Group,
    };
    struct Layout {
        Kind kind = Kind::Vertical;
        Closing closing = Closing::None;
        Align align = Align::Left;
        float left = 0, right = 0, top = 0, bottom = 0;
        ImVec2 cursor{0, 0};
        float spacing = kItemSpacing;
        bool first = true;
        float height = 0;    // row: the height items are centred in
        float measured = 0;  // row: tallest item; vertical: right-most extent
        ImGuiID id = 0;
        int seq = 0;  // identities of the scopes opened inside
        // frames
        FrameStyle frame;
        ImVec2 frame_min{0, 0};
        float frame_width = 0;
        int splitter = -1;
        // bottom-up and right-to-left scopes: where their items start in the Tab order
        std::size_t focus_start = 0;
        bool closes_group = false;  // it opened a group of the accessible tree
        // windows: the keyboard focus layer and tab rank outside them
        int outer_layer = 0;
        int outer_rank = 0;
        // scroll areas
        Margin margin;
        float max_height = -1;
        float min_width = 0;
    };

    Layout& top();
    const Layout& top() const;
    Scope open(const Layout& layout);
    Layout& base_for_window(Closing closing);
    ImVec2 peek(const Layout& l, ImVec2 size) const;
    ImRect next(ImVec2 size);
    ImRect next_in(Layout& l, ImVec2 size);
    void register_item(const ImRect& rect);
    ImGuiID child_id();
    float remembered(ImGuiID id, float fallback) const;
    void remember(ImGuiID id, float value);
    void close_scroll_area(const Layout& l);
    // The text as the font draws it (see Fonts::prepare); valid until the next call.
    std::string_view drawn(const Font& f, std::string_view text);
    ImVec2 measure(const Font& f, std::string_view shown, float wrap = 0.0f) const;
    // One line as drawn (see drawn), its digits in equal cells when tabular (text_line.cpp).
    ImVec2 measure_line(const Font& f, std::string_view shown, bool tabular) const;
    void draw_line(const Font& f, ImVec2 pos, Color color, std::string_view shown, bool tabular);
    // A line cut to a width with an ellipsis: as drawn, its size, and the text it shows (the
    // views' text, cut); valid until the next text is drawn.
    struct FittedLine {
        std::string_view shown;
        ImVec2 size;
        std::string_view text;
        bool cut = false;
    };
    FittedLine fit_line(const Font& f, std::string_view text, float width, bool tabular);
    // The text, up to a thousand characters, wrapped in a tooltip at the pointer.
    void tooltip(std::string_view text);
    // The pointer is over this rectangle of the current window, nothing in between.
    bool hovering(const ImRect& rect) const;
    // A press on a clickable item: its pointer state, a click (pointer, Space or Enter) and its
    // keyboard focus. A disabled item takes neither focus nor clicks (buttons.cpp).
    struct Press {
        bool hovered = false;
        bool held = false;
        bool clicked = false;
        bool focused = false;
    };
    Press press(const ImRect& rect, ImGuiID id, bool enabled = true);
    // What the pointer and the keys do to an item's rectangle (buttons.cpp).
    Response sense(const ImRect& rect, ImGuiID id, std::string_view caption, bool sense_drag, float radius);
    // A text field's text in visual order, with its cursor and selection, over ImGui's (text_input.cpp).
    struct FieldColours {
        ImU32 text;
        ImU32 selection;
    };
    void draw_in_visual_order(const Font& f, const ImRect& rect, ImVec2 padding, ImGuiID id, std::string_view edited,
                              FieldColours colours);
    // Asks for the frame in which the caret of the field being edited next blinks (text_input.cpp).
    void keep_caret_blinking(ImGuiID id);
    void record(std::string_view caption, const ImRect& rect, bool enabled, bool selected, bool focused = false);
    // The item's node in the accessible tree, and the group nodes of scopes (accessible.cpp).
    void tell(const ItemNote& item);
    void open_group(a11y::Role role, std::string_view name, ImGuiID id);
    void close_group();
    // Whether a reader asked this of the item, taking the request.
    bool requested(ImGuiID id, a11y::Request::Kind kind);
    std::optional<std::string> requested_text(ImGuiID id);
    std::optional<double> requested_number(ImGuiID id);
    void take_text(ImGuiID id, std::string& text, std::string asked, std::size_t max_characters);
    // Keyboard focus (keyboard.cpp).
    enum class FocusKind : unsigned char { Item, TextField, CloseButton };
    struct Focusable {
        ImGuiID id;
        ImGuiWindow* window;
        ImRect rect;
        int layer;  // 0 for the panels, then one per dialog in layout order
        int rank;
        FocusKind kind;
    };
    // Notes an item the keyboard can focus; true when it has the focus and it is shown.
    bool focusable(ImGuiID id, const ImRect& rect, FocusKind kind = FocusKind::Item);
    // Enter pressed on the focused item (Space is handled by ImGui's own activation).
    bool entered(ImGuiID id) const;
    // The focus outline around a focused item, its corners rounded like the item's.
    void focus_outline(const ImRect& rect, float radius = kCornerRadius);
    void dialog_close_button(bool* open);
    // Every scope of the frame has closed (debug builds only; ui.cpp).
    void check_at_base() const;
    // After the frame's layout: Tab and Shift+Tab, and focus on items that are gone.
    void finish_keyboard();
    void move_focus(const Focusable& to);
    static std::string_view display_part(std::string_view caption);

    static constexpr float kHuge = 1.0e7f;  // an extent without limit

    Fonts& fonts_;
    host::Platform& platform_;
    Recorder* recorder_;
    TextBridge* text_;
    Accessibility* a11y_;
    std::vector<Layout> stack_;
    std::deque<ImDrawListSplitter> splitters_;
    int splitters_used_ = 0;
    ImRect last_rect_;
    std::string scratch_;  // text as drawn, when it differs from the text given
    std::string fitted_;   // a line cut with an ellipsis
    LineLayout line_;      // a text field's text as drawn
    std::vector<Focusable> focusables_;  // this frame's, in layout order
    bool focus_seen_ = false;            // the focused item was laid out this frame
    bool focus_next_ = false;            // the next focusable item takes the focus
    std::optional<std::size_t> focus_request_;  // in focusables_
    std::optional<ImGuiID> focus_asked_;        // by a screen reader
    int layer_ = 0;
    int layers_ = 0;
    int rank_ = 0;
};

}  // namespace ui::kit
