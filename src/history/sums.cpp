#include "history/sums.h"

namespace history {

bool StreakCounter::add(Day day) {
    if (over_) return false;
    if (day > today_) return true;                        // dated after today: not counted
    if (days_ > 0 && day == next_ + 1) return true;       // the day just counted, again
    if (day == next_ || (days_ == 0 && day == today_ - 1)) {  // today has none yet: from yesterday
        ++days_;
        next_ = day - 1;
        return true;
    }
    over_ = true;
    return false;
}

}  // namespace history
