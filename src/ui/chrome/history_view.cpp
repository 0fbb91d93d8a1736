#include "ui/chrome/history_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "ui/pomodoro/activity_colours.h"

namespace ui {

namespace {

constexpr float kMinWidth = 300.0f;
constexpr float kMinScrollHeight = 200.0f;
constexpr float kHeadlineSize = 20.0f;
constexpr float kDetailSize = 15.0f;
// A size that shows every character (the locale names the weekdays: "mié", "Пн", "月").
constexpr float kDayNameSize = 14.0f;
constexpr float kSectionGap = 12.0f;
constexpr float kBarHeight = 8.0f;
constexpr float kBarRowHeight = 24.0f;
constexpr float kCellGap = 3.0f;
constexpr float kMaxCell = 24.0f;
constexpr float kCellRadius = 0.0f;
constexpr float kNameGap = 8.0f;
// How much of the accent each level of the calendar shows over the cell's fill: none for a day
// without focused time, a little for a quiet day, all of it for the busiest.
constexpr float kLevelShare[history::kMapLevels + 1] = {0.0f, 0.31f, 0.51f, 0.75f, 1.0f};

// The fill of a cell of `level`: the accent mixed into the cell colour, opaque.
kit::Color level_colour(std::uint8_t level) {
    const float t = kLevelShare[std::min<std::uint8_t>(level, history::kMapLevels)];
    auto mix = [t](int shift) {
        const float from = static_cast<float>((kit::palette::kCard >> shift) & 0xFF);
        const float to = static_cast<float>((kit::palette::kAccent >> shift) & 0xFF);
        return static_cast<std::uint32_t>(std::lround(from + (to - from) * t)) << shift;
    };
    return kit::rgb(mix(16) | mix(8) | mix(0));
}

using history::kDaysPerWeek;
using history::kMapDays;
using history::kMapWeeks;

void caption(kit::Ui& ui, std::string_view text) { ui.label(text, {kit::kBodySize, kit::rgb(kit::palette::kMuted)}); }

void headline(kit::Ui& ui, std::string_view text) {
    ui.label(text, {kHeadlineSize, kit::rgb(kit::palette::kText), kit::Family::SemiBold});
}

// The widths of the name and time columns of the bars, so that the bars of both periods line up.
struct BarColumns {
    float name = 0.0f;
    float time = 0.0f;
};

BarColumns bar_columns(kit::Ui& ui, const history::Summary& summary) {
    BarColumns c;
    for (const pomodoro::Activity a : pomodoro::kAllActivities) {
        c.name = std::max(c.name, ui.text_size(pomodoro::display_name(a), kDetailSize).x);
    }
    for (const history::Period* p : {&summary.today, &summary.week}) {
        for (const history::ActivityBar& b : p->bars) c.time = std::max(c.time, ui.text_size(b.time, kDetailSize).x);
    }
    return c;
}

// A bar of `fraction` of the space left in the row after the item spacing, in the activity's
// colour on the sunken track.
void bar(kit::Ui& ui, float fraction, std::uint32_t colour) {
    const ImRect r = ui.allocate(ImVec2(std::max(ui.available().x - kit::kItemSpacing, kBarHeight), kBarHeight));
    ImDrawList& p = ui.painter();
    const float radius = kBarHeight * 0.5f;
    p.AddRectFilled(r.Min, r.Max, kit::rgb(kit::palette::kSunken), radius);
    const float w = r.GetWidth() * std::clamp(fraction, 0.0f, 1.0f);
    if (w > 0.0f) p.AddRectFilled(r.Min, ImVec2(r.Min.x + std::max(w, kBarHeight), r.Max.y), kit::rgb(colour), radius);
}

// One line per activity: its name, its bar, its time.
void bar_row(kit::Ui& ui, const history::ActivityBar& b, const BarColumns& columns) {
    auto row = ui.row({kBarRowHeight, kit::kItemSpacing});
    const char* name = pomodoro::display_name(b.activity);
    ui.label(name, {kDetailSize, kit::rgb(kit::palette::kSecondary)});
    ui.space(columns.name - ui.text_size(name, kDetailSize).x);
    auto right = ui.right_to_left();
    ui.label(b.time, {kDetailSize, kit::rgb(kit::palette::kMuted)});
    ui.space(columns.time - ui.text_size(b.time, kDetailSize).x);
    bar(ui, b.fraction, activity_colour(b.activity));
}

void period(kit::Ui& ui, std::string_view title, const history::Period& period, const BarColumns& columns) {
    caption(ui, title);
    headline(ui, period.headline);
    for (const history::ActivityBar& b : period.bars) bar_row(ui, b, columns);
}

// The calendar's geometry in the space it was given.
struct MapGeometry {
    ImVec2 origin;  // the top-left corner of the first cell
    float cell = 0.0f;
    float name_width = 0.0f;

    float step() const { return cell + kCellGap; }
    ImRect cell_rect(int index) const {
        const float x = origin.x + static_cast<float>(index / kDaysPerWeek) * step();
        const float y = origin.y + static_cast<float>(index % kDaysPerWeek) * step();
        return {x, y, x + cell, y + cell};
    }
    // The map day under a point, or -1.
    int index_at(ImVec2 p) const {
        const float fx = std::floor((p.x - origin.x) / step());
        const float fy = std::floor((p.y - origin.y) / step());
        if (fx < 0.0f || fy < 0.0f || fx >= kMapWeeks || fy >= kDaysPerWeek) return -1;
        return static_cast<int>(fx) * kDaysPerWeek + static_cast<int>(fy);
    }
};

// The size of the cells and of the weekday names for a calendar `width` wide.
MapGeometry map_geometry(kit::Ui& ui, const history::Summary& summary, float width) {
    MapGeometry g;
    for (const std::string& name : summary.row_names) g.name_width = std::max(g.name_width, ui.text_size(name, kDayNameSize).x);
    const float cells_width = width - g.name_width - kNameGap - (kMapWeeks - 1) * kCellGap;
    g.cell = std::floor(std::clamp(cells_width / kMapWeeks, 6.0f, kMaxCell));
    return g;
}

int step_picked(kit::Ui& ui, const kit::Response& map, int picked, int today) {
    if (!map.focused) return picked;
    if (picked < 0 || picked > today) picked = today;
    // Up and Down walk the days of a week, Left and Right the weeks.
    picked -= ui.arrow_step(map, true);
    picked += kDaysPerWeek * ui.arrow_step(map, false);
    return std::clamp(picked, 0, today);
}

void draw_map(kit::Ui& ui, const history::Summary& summary, const MapGeometry& g, int marked) {
    ImDrawList& p = ui.painter();
    const bool every_name = g.cell >= kDayNameSize;
    for (int r = 0; r < kDaysPerWeek; ++r) {
        if (!every_name && r % 2 == 1) continue;
        const ImRect first = g.cell_rect(r);
        ui.text_centred(ImVec2(g.origin.x - kNameGap - g.name_width * 0.5f, first.GetCenter().y),
                        summary.row_names[static_cast<std::size_t>(r)], {kDayNameSize, kit::rgb(kit::palette::kMuted)});
    }
    std::array<kit::Color, history::kMapLevels + 1> fills{};
    for (std::uint8_t level = 0; level <= history::kMapLevels; ++level) fills[level] = level_colour(level);
    for (int i = 0; i < kMapDays; ++i) {
        const history::MapDay& day = summary.map[static_cast<std::size_t>(i)];
        if (day.future) continue;
        const ImRect r = g.cell_rect(i);
        p.AddRectFilled(r.Min, r.Max, fills[std::min<std::uint8_t>(day.level, history::kMapLevels)], kCellRadius);
    }
    const ImRect today = g.cell_rect(summary.today_index);
    p.AddRect(today.Min, today.Max, kit::rgb(kit::palette::kSecondary), kCellRadius, 0, 1.0f);
    if (marked >= 0) {
        const ImRect r = g.cell_rect(marked);
        p.AddRect(ImVec2(r.Min.x - 1.0f, r.Min.y - 1.0f), ImVec2(r.Max.x + 1.0f, r.Max.y + 1.0f),
                  kit::rgb(kit::palette::kText), kCellRadius, 0, 2.0f);
    }
}

// The calendar of the last 12 weeks, one column a week, and under it the total of the day under
// the pointer (or chosen with the arrow keys), else of the whole span.
void calendar(kit::Ui& ui, const history::Summary& summary, HistoryView& view) {
    caption(ui, "Last 12 weeks");
    MapGeometry g = map_geometry(ui, summary, ui.available().x);
    const float height = kDaysPerWeek * g.cell + (kDaysPerWeek - 1) * kCellGap;
    const float map_width = g.name_width + kNameGap + kMapWeeks * g.step() - kCellGap;
    const ImRect area = ui.allocate(ImVec2(map_width, height));
    g.origin = ImVec2(area.Min.x + g.name_width + kNameGap, area.Min.y);

    const kit::Response map = ui.interact(area, "Calendar##history_map");
    const int today = summary.today_index;
    view.picked_day = map.focused ? step_picked(ui, map, view.picked_day, today) : -1;
    int marked = view.picked_day;
    if (map.hovered) {
        const int under = g.index_at(ui.pointer());
        if (under >= 0 && under <= today) marked = under;
    }
    draw_map(ui, summary, g, marked);
    const std::string& line = marked >= 0 ? summary.map[static_cast<std::size_t>(marked)].text : summary.map_headline;
    ui.label(line, {kDetailSize, kit::rgb(kit::palette::kSecondary)});
}

// Where the button was, below the scrolling part: the button, or what became of the export. The
// file's path is cut in its middle where it is too long, its name kept whole.
void export_part(kit::Ui& ui, const history::Summary& summary, const history::ExportStatus& exported,
                 HistoryActions& actions) {
    using State = history::ExportStatus::State;
    const auto button = [&] {
        kit::ButtonStyle style;
        style.enabled = summary.state != history::Summary::State::Off;
        if (ui.button("Export CSV", style)) actions.export_csv = true;
    };
    switch (exported.state) {
        case State::None: button(); break;
        case State::Writing: caption(ui, "Writing the file\u2026"); break;
        case State::Written: {
            {
                auto row = ui.row();
                caption(ui, "Saved to");
                auto right = ui.right_to_left();
                ui.hyperlink("Open folder", exported.folder_address, kDetailSize);
            }
            const std::size_t slash = exported.text.find_last_of('/');
            const std::size_t name = slash == std::string::npos ? exported.text.size() : exported.text.size() - slash;
            ui.label_fit_middle(exported.text, name, {kDetailSize, kit::rgb(kit::palette::kText)});
            break;
        }
        case State::Failed:
            ui.label_wrapped(exported.text, {kDetailSize, kit::rgb(kit::palette::kSecondary)});
            button();
            break;
    }
}

// The sums: today, this week, the calendar and the streak.
void sections(kit::Ui& ui, const history::Summary& summary, HistoryView& view) {
    switch (summary.state) {
        case history::Summary::State::Off: caption(ui, "History is off for this run."); break;
        case history::Summary::State::Reading: caption(ui, "Reading the history\u2026"); break;
        case history::Summary::State::Ready: {
            const BarColumns columns = bar_columns(ui, summary);
            period(ui, "Today", summary.today, columns);
            ui.space(kSectionGap);
            period(ui, "This week", summary.week, columns);
            ui.space(kSectionGap);
            calendar(ui, summary, view);
            ui.space(kSectionGap);
            caption(ui, "Streak");
            headline(ui, summary.streak);
            break;
        }
    }
}

}  // namespace

HistoryActions show_history(kit::Ui& ui, const history::Summary& summary, const history::ExportStatus& exported,
                            HistoryView& view) {
    HistoryActions actions;
    const float max_height = std::max(0.6f * ui.screen_size().y, kMinScrollHeight);
    {
        auto scroll = ui.scroll_area("##history", max_height);
        ui.min_content_width(kMinWidth);
        sections(ui, summary, view);
    }
    // The export stays in view, under the part that scrolls.
    ui.space(kSectionGap);
    export_part(ui, summary, exported, actions);
    return actions;
}

}  // namespace ui
