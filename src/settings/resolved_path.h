#pragma once

#include <filesystem>
#include <optional>

namespace settings {

// The path a file finally has: absolute, every symbolic link on the way followed (a dangling one
// too, to the name it points at), without "." or ".." parts. Parts that do not exist are taken as
// they are written, as `realpath -m` does. nullopt when the links go round in a loop, or a link
// cannot be read.
std::optional<std::filesystem::path> resolve_links(const std::filesystem::path& path);

}  // namespace settings
