#pragma once

#include <filesystem>
#include <optional>

#include "settings/settings.h"

namespace settings {

// "settings.json" in the directory of the running executable; nullopt when that cannot be found.
std::optional<std::filesystem::path> settings_path();

// Reads the document at settings_path(); the defaults on any failure.
Settings load();
// Writes the document to settings_path(); every failure is silent.
void save(const Settings& settings);

// The same two operations on an explicit path.
Settings load_from(const std::filesystem::path& path);
void save_to(const std::filesystem::path& path, const Settings& settings);

}  // namespace settings
