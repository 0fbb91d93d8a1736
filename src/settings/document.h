#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace settings {

// The pretty-printed document text of a Settings value.
std::string write_document(const Settings& settings);

// Parses a document; nullopt when any rule of the format rejects it (there is no partial result).
std::optional<Settings> read_document(std::string_view text);
// The same for a text the caller gives up: the reader needs kReadSlack bytes after the text, which
// need no copy of the text when its capacity leaves room for them.
std::optional<Settings> read_document(std::string&& text);
inline constexpr std::size_t kReadSlack = 64;

}  // namespace settings
