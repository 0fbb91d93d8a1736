#pragma once

#include "ui/kit/ui.h"

namespace record {
class VesperlyApp;
}

namespace program {

// One frame cycle of the program with its window: the clock step, the window's frame (theme,
// shortcuts, bars, content, add button, dialogs), the autosave, and the request for the frame
// that shows the clocks' next change. Nothing asks for a frame while nothing changes.
void frame(record::VesperlyApp& app, ui::kit::Ui& ui);

}  // namespace program
