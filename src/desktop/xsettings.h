#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace desktop {

// The desktop's settings as an X11 XSETTINGS manager publishes them (the _XSETTINGS_SETTINGS
// property of the owner of the _XSETTINGS_S<screen> selection): a byte order, a serial, a count,
// then each setting's type, name, last-change serial and value (an integer, a string or a colour),
// names and strings padded to four bytes.
//
// The value of the integer setting `name` ("Gtk/EnableAnimations"); nullopt when there is none,
// when the setting has another type, or when the property is cut short or malformed anywhere
// before it. Only the bytes of the property are read.
std::optional<std::int32_t> xsettings_integer(std::span<const std::uint8_t> property, std::string_view name);

// The most of the property that is read; a longer one is taken cut short.
inline constexpr std::size_t kLongestXSettings = 64 * 1024;

}  // namespace desktop
