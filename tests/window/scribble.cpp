// Paints a magenta rectangle straight onto a window, as another X client may: the program does not
// hear of it, so the rectangle stays until the program draws over those pixels again. The window
// tests use it to see which pixels a frame drew.
// Usage: scribble WINDOW_ID X Y WIDTH HEIGHT   (pixels of the window)
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s WINDOW_ID X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fprintf(stderr, "scribble: no X display\n");
        return 1;
    }
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    GC gc = XCreateGC(display.get(), window, 0, nullptr);
    XSetForeground(display.get(), gc, 0xFF00FFul);  // magenta on a 24-bit TrueColor visual
    XFillRectangle(display.get(), window, gc, std::atoi(argv[2]), std::atoi(argv[3]),
                   static_cast<unsigned>(std::atoi(argv[4])), static_cast<unsigned>(std::atoi(argv[5])));
    XFreeGC(display.get(), gc);
    XSync(display.get(), False);
    return 0;
}
