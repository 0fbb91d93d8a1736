#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audio/sound_choice.h"

namespace audio {

// Whether a sound file can be played, found out on a thread of its own: the file may lie on a
// slow or gone drive, and an editor that shows it must not wait for it. The thread ends by itself
// when it has its answer, also when nobody holds the check any more.
class SoundFileCheck {
public:
    explicit SoundFileCheck(std::string path);

    const std::string& path() const { return path_; }
    // The check has its answer.
    bool done() const;
    // What is wrong with the file, once done; nothing while the check runs or when it plays.
    std::optional<SoundProblem> problem() const;

private:
    struct State;
    std::string path_;
    std::shared_ptr<State> state_;
};

}  // namespace audio
