/*
 * Writes a failure to the sink the first time its pair of `what` and `why` comes up, and remembers
 * it in a map of sets that failed() fills and succeeded() empties.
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
    // The pair is recorded before the sink is looked at, so it counts as told even with an empty
    // sink.
    if (!told_[what].insert(why).second) return;
    if (sink_) sink_("vesperly: " + what + ": " + why);
}

// Forgets every cause of `what` at once.
void FailureLog::succeeded(const std::string& what) { told_.erase(what); }

std::vector<std::pair<std::string, std::string>> FailureLog::told() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [what, whys] : told_) {
        for (const std::string& why : whys) all.emplace_back(what, why);
    }
    return all;
}

}  // namespace diagnostics
