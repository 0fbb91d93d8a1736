/*
 * Maps an outcome to fixed text: everything but RanOut reads "skipped".
 */
#include "history/phase_row.h"

namespace history {

const char* outcome_name(Outcome o) { return o == Outcome::RanOut ? "ran out" : "skipped"; }

}  // namespace history
