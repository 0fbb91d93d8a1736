/*
 * Copies the process's environment into strings of its own, looks values up in that copy and lends
 * it as the pointer list a child process takes.
 */
#include "history/environment.h"

#include <unistd.h>

extern char** environ;

namespace history {

Environment Environment::current() {
    std::vector<std::string> variables;
    for (char** v = environ; v != nullptr && *v != nullptr; ++v) variables.emplace_back(*v);
    return Environment(std::move(variables));
}

std::optional<std::string> Environment::get(std::string_view name) const {
    for (const std::string& v : variables_) {
        // The size test keeps the index in range, and the = test keeps HOME from matching
        // HOMEDIR=x.
        if (v.size() > name.size() && v[name.size()] == '=' && std::string_view(v).starts_with(name)) {
            return v.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

std::vector<char*> Environment::pointers() const {
    std::vector<char*> list;
    list.reserve(variables_.size() + 1);
    for (const std::string& v : variables_) list.push_back(const_cast<char*>(v.c_str()));
    list.push_back(nullptr);
    return list;
}

}  // namespace history
