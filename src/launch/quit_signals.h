#pragma once

#include "io/file_handle.h"

namespace launch {

// The signals that end the program as a quit does, saving first: SIGTERM (a kill, a shutdown),
// SIGHUP (the session ends: logging out) and SIGINT (Ctrl+C in the terminal). While the object
// lives each of them makes fd() readable instead of ending the process; the main loop waits on
// it. Programs the process starts get the system's default handling, as they would anyway.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Readable once a quit signal came; -1 when no descriptor could be had (the signals then end
    // the process as they would without the program's handling).
    int fd() const { return fd_.get(); }
    // Whether a quit signal came; reading it clears the descriptor's readiness.
    bool take();

private:
    io::FileHandle fd_;
};

}  // namespace launch
