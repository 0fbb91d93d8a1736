#pragma once

#include "history/history.h"
#include "history/summary.h"
#include "ui/kit/ui.h"

namespace ui {

// What the History window remembers between frames.
struct HistoryView {
    int picked_day = -1;  // the calendar day chosen with the arrow keys, an index of the map; -1: none
};

// What the window's controls asked for in one frame.
struct HistoryActions {
    bool export_csv = false;
};

// The content of the "History" window: today's and this week's focused time per activity, the
// calendar of the last 12 weeks, the streak and the export. It draws the summary it is given and
// nothing else: no query, no allocation that grows with the history.
HistoryActions show_history(kit::Ui& ui, const history::Summary& summary, const history::ExportStatus& exported,
                            HistoryView& view);

}  // namespace ui
