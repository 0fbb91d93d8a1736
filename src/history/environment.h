#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace history {

// A copy of the process's environment. The history's thread reads this copy instead of the live
// one, which the window's thread may change (setenv) at the same moment.
class Environment {
public:
    // The environment as it is now; take it on the thread that may change it.
    static Environment current();
    explicit Environment(std::vector<std::string> variables) : variables_(std::move(variables)) {}

    // The value of a variable, nullopt when it is not set.
    std::optional<std::string> get(std::string_view name) const;
    // NAME=value strings for a child process, ended by a null pointer; valid while this lives.
    std::vector<char*> pointers() const;

private:
    std::vector<std::string> variables_;
};

}  // namespace history
