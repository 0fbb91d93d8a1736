#pragma once

#include <set>
#include <string>

namespace shell {

// What a closed window leaves behind in memory. The program's own (the toolkit, its fonts and
// textures) goes with the window; but the libraries its OpenGL driver loaded stay mapped (a
// software renderer pulls in LLVM, tens of megabytes, which can never be unloaded), and their pages
// stay resident although nothing runs them until the next window. Those pages are handed back to
// the system; a later window reads them in again.
class WindowMemory {
public:
    // Notes the files mapped before any window (the program's own libraries).
    WindowMemory();
    // Hands back the resident pages of read-only files mapped since (the window's libraries).
    // Their contents stay valid: what is touched again is read back from the file.
    void release() const;

private:
    std::set<std::string> before_;
};

}  // namespace shell
