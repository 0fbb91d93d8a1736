/*
 * Prints a failure's line the first time its cause is reported, flushing it at once.
 */
#include "desktop/complaints.h"

namespace desktop {

bool Complaints::once(const std::string& cause, const std::string& line) {
    if (!told_.insert(cause).second) return false;
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    return true;
}

}  // namespace desktop
