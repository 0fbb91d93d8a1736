/*
 * Works out one scale factor for X11 from the environment or the X server, and turns sizes in
 * points into pixels with it. Text from either source goes through the same strict number parser,
 * so an unusable value counts as absent and the next source is tried. The result is clamped only
 * at the end, whichever source supplied it. Nothing is cached: a call that gets as far as the
 * server opens a connection anew.
 */
#include "shell/shell_scale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace shell {

namespace {

constexpr double kPointsPerInch = 96.0;
constexpr double kMinScale = 1.0;
constexpr double kMaxScale = 4.0;

// A positive decimal number, white space around it allowed.
std::optional<double> positive_number(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return std::nullopt;
    // Cannot underflow: a character that is not white space was found above, so the search from
    // the end finds one too. " 2\n" becomes "2".
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "2x" parses as 2 but stops before the end, so it is
    // refused. from_chars also accepts "inf" and "nan", hence the finite check.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value <= 0.0) {
        return std::nullopt;
    }
    return value;
}

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct DatabaseCloser {
    void operator()(XrmDatabase database) const { XrmDestroyDatabase(database); }
};

// Xft.dpi as the desktop set it in the resource database of the server named by DISPLAY (the
// one SDL connects to). A connection of its own, closed again at once.
std::optional<double> resource_dpi() {
    // Declared before the database, so closed after it. The resource string belongs to the display
    // and must not be used once that is closed.
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return std::nullopt;
    const char* resources = XResourceManagerString(display.get());
    if (resources == nullptr) return std::nullopt;
    XrmInitialize();
    const std::unique_ptr<std::remove_pointer_t<XrmDatabase>, DatabaseCloser> database(XrmGetStringDatabase(resources));
    if (!database) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database.get(), "Xft.dpi", "Xft.Dpi", &type, &value) == 0 || value.addr == nullptr) {
        return std::nullopt;
    }
    // The size may count the terminating NUL, which the parser would refuse as trailing text;
    // strnlen leaves it out without reading past the value.
    return positive_number(std::string_view(value.addr, strnlen(value.addr, value.size)));
}

}  // namespace

float x11_desktop_scale() {
    std::optional<double> scale;
    if (const char* gdk = std::getenv("GDK_SCALE")) scale = positive_number(gdk);
    if (!scale) {
        if (const std::optional<double> dpi = resource_dpi()) scale = *dpi / kPointsPerInch;
    }
    // A dpi of 144 gives 144 / 96 = 1.5; 72 gives 0.75, raised to 1.
    return static_cast<float>(std::clamp(scale.value_or(1.0), kMinScale, kMaxScale));
}

// Rounds to the nearest pixel, halves away from zero: 420 points at 1.5 are 630 pixels, 5 points
// at 1.5 are 8.
int to_pixels(int points, float scale) { return static_cast<int>(std::lround(static_cast<double>(points) * scale)); }

}  // namespace shell
