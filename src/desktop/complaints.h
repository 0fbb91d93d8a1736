#pragma once

#include <cstdio>
#include <set>
#include <string>

namespace desktop {

// Failures that lose something the user should have had (a notification, the tray item) leave one
// line on standard error, once per cause for the run of the program.
class Complaints {
public:
    explicit Complaints(std::FILE* out = stderr) : out_(out) {}

    // Writes `line` unless a line was written for `cause` already. Returns whether it wrote.
    bool once(const std::string& cause, const std::string& line);

private:
    std::FILE* out_;
    std::set<std::string> told_;
};

}  // namespace desktop
