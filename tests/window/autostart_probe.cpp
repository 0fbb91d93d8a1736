// Writes the "Start at login" entry as the program does, for the program given: the install test
// checks that scripts/install.sh --uninstall recognises and removes it.
//
//   autostart_probe PROGRAM      the entry goes where the program would put it (XDG_CONFIG_HOME, HOME)
#include <cstdio>

#include "desktop/autostart.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: autostart_probe PROGRAM\n", stderr);
        return 2;
    }
    desktop::Autostart autostart(desktop::Autostart::entry_path());
    if (!autostart.enable(argv[1])) {
        std::fprintf(stderr, "autostart_probe: %s\n", autostart.error().c_str());
        return 1;
    }
    return 0;
}
