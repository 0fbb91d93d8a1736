#pragma once

namespace desktop {

// The program's name on the desktop: its desktop entry (app.vesperly.Vesperly.desktop), icon,
// AppStream component and session bus name.
inline constexpr const char* kAppId = "app.vesperly.Vesperly";
// Its object on the session bus, the name with dots as slashes.
inline constexpr const char* kAppObjectPath = "/app/vesperly/Vesperly";

}  // namespace desktop
