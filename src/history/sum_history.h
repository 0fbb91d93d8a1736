#pragma once

#include <vector>

#include "history/calendar.h"
#include "history/phase_row.h"
#include "history/sqlite.h"
#include "history/sums.h"

namespace history {

// The sums of the history for the day `today`, for weeks that start on weekday `first_weekday`
// (Monday = 0), read in one consistent state of the file. Rows dated after today (the clock was
// set back) are left out. Throws sqlite::Error.
Sums sum_history(sqlite::Connection& db, Day today, int first_weekday);

// Adds phases that are not in the file yet (the history keeps them until the file takes them).
void add_phases(Sums& sums, const std::vector<PhaseRow>& rows);

}  // namespace history
