#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/timer.h"

namespace timers {

// Positions in `timers` of the timers the list shows, in display order: members of `filter`
// whose label contains the query (trimmed of white space and lower-cased, as is the label),
// running first, then paused, finished and idle, each group in list order.
std::vector<std::size_t> visible_timers(const std::vector<model::Timer>& timers, model::TimerFilter filter,
                                        std::string_view query);

}  // namespace timers
