#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/backend/source.h"

namespace audio::backend {

// How a file is to be played.
struct StreamRequest {
    std::string path;
    std::uint32_t rate = 48000;  // the output's rate, which the file is converted to
    bool loop = false;           // from the start again at its end, for as long as it plays
    // What plays in the file's place, looped as the file would be, when it cannot be played (it is
    // gone, may not be read, is not a sound file) or stops being readable: mono samples at
    // `fallback_rate`.
    std::shared_ptr<const std::vector<float>> fallback;
    std::uint32_t fallback_rate = 48000;
};

// What the program learns of a stream while it plays.
class StreamStatus {
public:
    enum class State : std::uint8_t { Opening, Playing, Failed };
    State state() const { return state_.load(std::memory_order_acquire); }
    // Why the file does not play, once Failed.
    const std::string& problem() const { return problem_; }

    // The streamer's thread.
    void playing() { state_.store(State::Playing, std::memory_order_release); }
    void fail(std::string why) {
        problem_ = std::move(why);
        state_.store(State::Failed, std::memory_order_release);
    }

private:
    std::atomic<State> state_{State::Opening};
    std::string problem_;  // written once, before state_ turns Failed
};

// Streams the user's sound files: one thread of its own ("vesperly-files") opens each file,
// decodes it and converts it to the output's rate, a little ahead of where it plays, into a ring of
// about 1.4 s that the output thread reads without waiting. A file costs that ring and its
// decoder's buffers, however long it is. The thread sleeps while every ring is full.
class FileStreamer {
public:
    FileStreamer();
    ~FileStreamer();
    FileStreamer(const FileStreamer&) = delete;
    FileStreamer& operator=(const FileStreamer&) = delete;

    struct Stream {
        std::unique_ptr<Source> source;  // for a voice; silent until the first samples are decoded
        std::shared_ptr<const StreamStatus> status;
    };
    // Starts streaming a file; returns at once, the file is opened on the streamer's thread.
    Stream stream(StreamRequest request);

    // Streams the thread still reads from (tests, diagnostics).
    std::size_t streaming() const;

    struct State;
    struct Wake;

private:
    void run(std::stop_token stop);

    std::shared_ptr<Wake> wake_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<State>> incoming_;  // guarded by mutex_
    std::atomic<std::size_t> streaming_{0};
    std::jthread thread_;  // last: stopped before the members it uses go
};

}  // namespace audio::backend
