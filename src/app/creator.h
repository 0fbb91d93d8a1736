#pragma once

#include <functional>
#include <memory>

#include <imgui.h>

#include "diagnostics/failure_log.h"
#include "ui/kit/fonts.h"

namespace record {
class VesperlyApp;
}

namespace program {

// Loads the settings and builds the application record, with its sound on the system's devices and
// its focus history (beside the settings document, or in the user's folders for a system install),
// whose thread calls `wake` (from that thread) when a result for the History window is ready.
// Failures that lose the user's work are told to `failures`.
std::unique_ptr<record::VesperlyApp> make_record(diagnostics::FailureLog& failures, std::function<void()> wake);

// The record's focus history made anew (after it was handed over, for a run that then could not
// take over), in its file; none without one.
void reopen_history(record::VesperlyApp& app, std::function<void()> wake);

// Registers the program's fonts in a window's atlas at the pixels a point takes, and applies the
// theme.
ui::kit::Fonts add_fonts(ImFontAtlas& atlas, float pixels_per_point);

}  // namespace program
