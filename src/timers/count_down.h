#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/timer.h"

namespace timers {

// Counts every running timer down by `whole` seconds; a timer whose remaining time is not more
// than that finishes at 0. Returns the positions of the timers that finished, in list order.
// Zero seconds change nothing.
std::vector<std::size_t> count_down(std::vector<model::Timer>& timers, std::uint32_t whole);

}  // namespace timers
