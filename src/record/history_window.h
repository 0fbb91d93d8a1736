#pragma once

#include <cstdint>

#include "history/export_status.h"
#include "history/summary.h"

namespace record {

// The History window between frames: what it shows, and what it takes to keep that current. The
// summary is asked for when the window opens, when a phase was kept while it is open and when
// the local day changes; a frame only picks up what the history's thread has finished.
struct HistoryWindow {
    history::Summary summary;        // the last one the history's thread made
    history::ExportStatus exported;  // the last "Export CSV"
    int picked_day = -1;             // the calendar day chosen with the arrow keys, -1 for none
    bool shown = false;              // the window was on screen in the last frame
    bool stale = false;              // a phase was kept since the summary was asked for
    std::int64_t day = 0;            // the local day the summary was asked for
};

}  // namespace record
