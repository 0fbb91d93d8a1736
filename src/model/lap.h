#pragma once

namespace model {

// One stopwatch lap.
struct Lap {
    double split_secs = 0.0;    // this lap's own duration
    double elapsed_secs = 0.0;  // stopwatch time when the lap was taken

    bool operator==(const Lap&) const = default;
};

}  // namespace model
