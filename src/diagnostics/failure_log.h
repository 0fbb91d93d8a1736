#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace diagnostics {

// Failures that lose something the user did (a save, a sound, a notification) leave one line on
// standard error, "vesperly: <what failed>: <why>", for the user who started the program from a
// terminal or reads the journal. The window never shows them.
//
// Each cause is told once: the same failure again, frame after frame, says nothing more. Once
// the same thing has succeeded, a failure of it is news again and is told again, even for a
// cause told before.
class FailureLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Lines go to standard error.
    FailureLog();
    // Lines go to `sink` (tests).
    explicit FailureLog(Sink sink);

    void failed(const std::string& what, const std::string& why);
    void succeeded(const std::string& what);

    // The failures told and not succeeded since, as (what, why): another run of the program that
    // takes over from this one knows them as told.
    std::vector<std::pair<std::string, std::string>> told() const;
    void know_told(const std::string& what, const std::string& why) { told_[what].insert(why); }

private:
    Sink sink_;
    std::map<std::string, std::set<std::string>> told_;  // the causes told for each failing thing
};

}  // namespace diagnostics
