/*
 * Runs sound_file_problem on a detached thread and lets the owner poll for the answer. The thread
 * holds its own reference to State, so it can outlive the SoundFileCheck.
 */
#include "audio/sound_check.h"

#include <atomic>
#include <thread>
#include <utility>

namespace audio {

struct SoundFileCheck::State {
    std::atomic<bool> done{false};
    std::optional<SoundProblem> problem;  // written before done
};

SoundFileCheck::SoundFileCheck(std::string path) : path_(std::move(path)), state_(std::make_shared<State>()) {
    std::thread([state = state_, path = path_] {
        state->problem = backend::sound_file_problem(path);
        state->done.store(true, std::memory_order_release);
    }).detach();
}

bool SoundFileCheck::done() const { return state_->done.load(std::memory_order_acquire); }

std::optional<SoundProblem> SoundFileCheck::problem() const {
    // The acquire in done() makes the thread's write to problem visible here.
    if (!done()) return std::nullopt;
    return state_->problem;
}

}  // namespace audio
