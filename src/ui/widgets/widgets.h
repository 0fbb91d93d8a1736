#pragma once

// The shared widgets of the editors and the settings window.
#include "ui/widgets/stepper_row.h"
#include "ui/widgets/time_wheel.h"
#include "ui/widgets/time_wheels.h"
#include "ui/widgets/toggle_row.h"
#include "ui/widgets/card.h"
#include "ui/widgets/dialog_buttons.h"
