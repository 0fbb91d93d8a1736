#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/file_handle.h"

namespace launch {

// How one run of the program hands over to the next in the same process, when the program
// executes itself anew (and so gives back to the system everything the earlier run's libraries
// keep). The state travels in a memory file that only the program makes: named for the purpose
// and sealed, so that nothing can change it once written; the descriptors that go along are named
// on the command line (kHandOverOption), the memory file's first.

// A sealed memory file that holds `text`; invalid when none could be made.
io::FileHandle seal_hand_over(std::string_view text);

// The text of `fd` when it is such a memory file of at most `max` bytes; nullopt for any other
// descriptor, which is then left as it is.
std::optional<std::string> read_sealed_hand_over(int fd, std::size_t max);

// Executes this program anew in the background ("--background --hand-over=..."), with `fds`
// inherited and every other descriptor past standard error closed. The quit signals are held back across it: the new run
// takes them as it starts. Returns why, only when that could not be done; everything is then as
// it was.
std::string execute_anew(std::span<const int> fds);

}  // namespace launch
