#include <cstdio>

#include "app/shell.h"

int main() {
    const app::WindowOptions options;
    if (const auto failure = app::run_native(options, app::run_with())) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}
