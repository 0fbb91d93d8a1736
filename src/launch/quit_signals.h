#pragma once

#include <signal.h>

#include "io/file_handle.h"

namespace launch {

// The signals that end the program as a quit does, saving first: SIGTERM (a kill, a shutdown),
// SIGHUP (the session ends: logging out) and SIGINT (Ctrl+C in the terminal). While the object
// lives each of them makes fd() readable instead of ending the process; the main loop waits on
// it. Programs the process starts get the system's default handling, as they would anyway.
class QuitSignals {
public:
    QuitSignals();
    // The same for a run that an earlier run of the program in this process handed over to: its
    // descriptor `inherited` (an eventfd; a new one when it is not) still holds a signal that came
    // before the program was executed anew, and those that came since (held back, see
    // signal_set) come now.
    explicit QuitSignals(int inherited);
    ~QuitSignals();

    // SIGTERM, SIGHUP and SIGINT.
    static sigset_t signal_set();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Readable once a quit signal came; -1 when no descriptor could be had (the signals then end
    // the process as they would without the program's handling).
    int fd() const { return fd_.get(); }
    // Whether a quit signal came; reading it clears the descriptor's readiness.
    bool take();

private:
    void listen();

    io::FileHandle fd_;
};

}  // namespace launch
