#include "audio/backend/file_stream.h"

#include <pthread.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "audio/backend/resampler.h"
#include "audio/backend/sound_file.h"

namespace audio::backend {

namespace {

// The ring between the streamer and the output thread: 2^16 frames, 1.37 s at 48 kHz.
constexpr std::size_t kRingFrames = std::size_t{1} << 16;
// The reader asks for more once the ring is less than half full.
constexpr std::size_t kRefillBelow = kRingFrames / 2;
// Frames of the file decoded, and of the output written, per step.
constexpr std::size_t kInFrames = 2048;
constexpr std::size_t kOutFrames = 4096;

// The fallback sound at the output's rate.
std::shared_ptr<const std::vector<float>> at_rate(const StreamRequest& request) {
    if (!request.fallback || request.fallback_rate == request.rate) return request.fallback;
    Resampler convert(request.fallback_rate, request.rate);
    const std::vector<float>& in = *request.fallback;
    auto out = std::make_shared<std::vector<float>>();
    std::vector<float> block(kOutFrames);
    std::size_t used = 0;
    for (;;) {
        const Resampler::Step step = convert.process(std::span(in).subspan(used), block, true);
        used += step.used;
        out->insert(out->end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(step.written));
        if (step.written == 0 && used >= in.size()) break;
    }
    return out;
}

}  // namespace

// Wakes the streamer's thread: a new stream, a ring that wants more, a stop.
struct FileStreamer::Wake {
    std::atomic<std::uint32_t> count{0};
    void bump() {
        count.fetch_add(1, std::memory_order_release);
        count.notify_one();
    }
};

// One file being streamed, shared by its source (the output thread) and the streamer's thread.
struct FileStreamer::State {
    State(StreamRequest r, std::shared_ptr<Wake> w) : request(std::move(r)), wake(std::move(w)) {}

    const StreamRequest request;
    const std::shared_ptr<Wake> wake;
    StreamStatus status;

    // The ring: the streamer writes frames [read, read + kRingFrames), the reader takes them.
    std::unique_ptr<float[]> ring = std::make_unique_for_overwrite<float[]>(kRingFrames);
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::uint64_t> taken{0};
    std::atomic<bool> input_done{false};  // nothing more will be written: the file has ended
    std::atomic<bool> wants_more{false};  // the reader asked, and the streamer has not filled since
    std::atomic<bool> abandoned{false};   // the source is gone
    std::shared_ptr<const std::vector<float>> fallback;  // at the output's rate; set before Failed

    // The streamer's thread only.
    std::optional<SoundFile> file;
    std::optional<Resampler> resampler;
    std::vector<float> in_block;
    std::size_t in_used = 0;
    bool file_ended = false;       // the input of this pass is all read
    bool pass_gave_frames = false;  // this pass through the file read anything
    bool ever_gave_frames = false;

    std::size_t free_frames() const {
        return kRingFrames - static_cast<std::size_t>(written.load(std::memory_order_relaxed) -
                                                      taken.load(std::memory_order_acquire));
    }
    void put(std::span<const float> frames) {
        std::uint64_t at = written.load(std::memory_order_relaxed);
        for (float f : frames) ring[at++ % kRingFrames] = f;
        written.store(at, std::memory_order_release);
    }
    void fail(std::string why) {
        fallback = at_rate(request);
        status.fail(std::move(why));
    }

    // Opens the file; false when it cannot be played.
    bool open() {
        std::variant<SoundFile, SoundProblem> opened = SoundFile::open(request.path);
        if (auto* why = std::get_if<SoundProblem>(&opened)) {
            fail(std::move(why->why));
            return false;
        }
        file.emplace(std::move(std::get<SoundFile>(opened)));
        if (!Resampler::supported(file->rate(), request.rate)) {
            fail("not a sound file that can be played (its rate is out of reach)");
            return false;
        }
        resampler.emplace(file->rate(), request.rate);
        in_block.resize(kInFrames);
        in_used = in_block.size();
        in_block.clear();
        status.playing();
        return true;
    }

    // Reads the next block of the file, from its start again at its end when it loops. False when
    // the file has nothing more to give: it ended (not looping), or failed (a whole pass read
    // nothing, or it cannot go back to its start).
    bool next_input() {
        in_block.resize(kInFrames);
        const std::size_t got = file->read(in_block);
        in_block.resize(got);
        in_used = 0;
        if (got > 0) {
            pass_gave_frames = ever_gave_frames = true;
            return true;
        }
        if (!request.loop) {
            file_ended = true;
            return true;  // the resampler's tail is still to come
        }
        if (!pass_gave_frames || !file->rewind()) {
            fail(ever_gave_frames ? "could no longer be read" : "holds no sound");
            return false;
        }
        pass_gave_frames = false;
        return true;
    }

    // Fills the ring. False once the stream needs the thread no more.
    bool fill() {
        wants_more.store(false, std::memory_order_relaxed);
        std::vector<float> out(kOutFrames);
        while (free_frames() >= kOutFrames) {
            if (in_used >= in_block.size() && !file_ended && !next_input()) return false;
            const Resampler::Step step =
                resampler->process(std::span<const float>(in_block).subspan(in_used), out, file_ended);
            in_used += step.used;
            put(std::span<const float>(out).first(step.written));
            if (file_ended && step.written == 0) {
                input_done.store(true, std::memory_order_release);
                return false;
            }
        }
        return true;
    }

    // One turn of the streamer's thread; false once the stream needs it no more.
    bool step() {
        if (abandoned.load(std::memory_order_acquire)) return false;
        if (!file && !open()) return false;
        return fill();
    }
};

namespace {

// The source a voice plays: the ring's frames, silence while they are late, the fallback once the
// file failed.
class StreamedSource final : public Source {
public:
    explicit StreamedSource(std::shared_ptr<FileStreamer::State> state) : state_(std::move(state)) {}
    ~StreamedSource() override {
        state_->abandoned.store(true, std::memory_order_release);
        state_->wake->bump();
    }
    StreamedSource(const StreamedSource&) = delete;
    StreamedSource& operator=(const StreamedSource&) = delete;

    std::uint32_t sample_rate() const override { return state_->request.rate; }

    std::size_t read(std::span<float> out) override {
        FileStreamer::State& s = *state_;
        const bool failed = s.status.state() == StreamStatus::State::Failed;
        const std::size_t n = take(out);
        if (n == out.size()) return n;
        const std::span<float> rest = out.subspan(n);
        if (failed) return n + play_fallback(rest);
        if (s.input_done.load(std::memory_order_acquire) && s.taken.load() == s.written.load()) return n;
        std::fill(rest.begin(), rest.end(), 0.0f);  // decoding is late: silence, not an end
        return out.size();
    }

private:
    std::size_t take(std::span<float> out) {
        FileStreamer::State& s = *state_;
        const std::uint64_t written = s.written.load(std::memory_order_acquire);
        std::uint64_t at = s.taken.load(std::memory_order_relaxed);
        const std::size_t n = std::min<std::size_t>(out.size(), static_cast<std::size_t>(written - at));
        for (std::size_t i = 0; i < n; ++i) out[i] = s.ring[at++ % kRingFrames];
        s.taken.store(at, std::memory_order_release);
        const bool ending = s.input_done.load(std::memory_order_acquire) ||
                            s.status.state() == StreamStatus::State::Failed;
        if (!ending && written - at < kRefillBelow && !s.wants_more.exchange(true, std::memory_order_relaxed)) {
            s.wake->bump();
        }
        return n;
    }

    std::size_t play_fallback(std::span<float> out) {
        const std::vector<float>* cycle = state_->fallback.get();
        if (cycle == nullptr || cycle->empty()) return 0;
        std::size_t done = 0;
        while (done < out.size()) {
            if (fallback_at_ >= cycle->size()) {
                if (!state_->request.loop) break;
                fallback_at_ = 0;
            }
            const std::size_t n = std::min(out.size() - done, cycle->size() - fallback_at_);
            std::copy_n(cycle->begin() + static_cast<std::ptrdiff_t>(fallback_at_), n, out.begin() + static_cast<std::ptrdiff_t>(done));
            fallback_at_ += n;
            done += n;
        }
        return done;
    }

    std::shared_ptr<FileStreamer::State> state_;
    std::size_t fallback_at_ = 0;
};

}  // namespace

FileStreamer::FileStreamer()
    : wake_(std::make_shared<Wake>()), thread_([this](std::stop_token stop) { run(std::move(stop)); }) {}

FileStreamer::~FileStreamer() {
    thread_.request_stop();
    wake_->bump();
    thread_.join();
}

FileStreamer::Stream FileStreamer::stream(StreamRequest request) {
    auto state = std::make_shared<State>(std::move(request), wake_);
    std::shared_ptr<const StreamStatus> status(state, &state->status);
    {
        std::lock_guard lock(mutex_);
        incoming_.push_back(state);
    }
    wake_->bump();
    return {std::make_unique<StreamedSource>(std::move(state)), std::move(status)};
}

std::size_t FileStreamer::streaming() const {
    std::lock_guard lock(mutex_);
    return streaming_.load() + incoming_.size();
}

void FileStreamer::run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "vesperly-files");
    std::vector<std::shared_ptr<State>> streams;
    while (!stop.stop_requested()) {
        const std::uint32_t seen = wake_->count.load(std::memory_order_acquire);
        {
            std::lock_guard lock(mutex_);
            streams.insert(streams.end(), incoming_.begin(), incoming_.end());
            incoming_.clear();
            streaming_.store(streams.size());
        }
        std::erase_if(streams, [](const std::shared_ptr<State>& s) { return !s->step(); });
        streaming_.store(streams.size());
        if (stop.stop_requested()) break;
        wake_->count.wait(seen, std::memory_order_acquire);
    }
    // Whatever still plays has heard the last of its file.
    for (const auto& s : streams) s->input_done.store(true, std::memory_order_release);
    std::lock_guard lock(mutex_);
    for (const auto& s : incoming_) s->input_done.store(true, std::memory_order_release);
}

}  // namespace audio::backend
