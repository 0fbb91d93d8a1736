/*
 * Prints a failure only when its cause is new to the set kept for that failing thing; a success
 * drops the whole set.
 */
#include "diagnostics/failure_log.h"

#include <cstdio>
#include <utility>

namespace diagnostics {

FailureLog::FailureLog()
    : FailureLog([](const std::string& line) {
          std::fputs(line.c_str(), stderr);
          std::fputc('\n', stderr);
      }) {}

FailureLog::FailureLog(Sink sink) : sink_(std::move(sink)) {}

void FailureLog::failed(const std::string& what, const std::string& why) {
    // The cause counts as told even when there is no sink.
    if (!told_[what].insert(why).second) return;
    if (sink_) sink_("vesperly: " + what + ": " + why);
}

void FailureLog::succeeded(const std::string& what) { told_.erase(what); }

}  // namespace diagnostics
