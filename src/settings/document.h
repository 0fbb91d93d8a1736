#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace settings {

// The pretty-printed document text of a Settings value.
std::string write_document(const Settings& settings);

// Parses a document; nullopt when any rule of the format rejects it (there is no partial result).
std::optional<Settings> read_document(std::string_view text);

}  // namespace settings
