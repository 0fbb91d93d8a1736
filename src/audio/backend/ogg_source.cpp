/*
 * Turns Vorbis data held in memory into a mono float source. open_ogg checks the headers with a
 * short-lived Decoder and keeps just the byte span and the rate; the first read then opens a
 * second Decoder for the audio itself. vorbisfile pulls its bytes through the memory callbacks,
 * which share the position in MemoryStream. The end of the stream and a decoding error both lead
 * to finish, after which read gives 0.
 */
#include "audio/backend/ogg_source.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace audio::backend {

namespace {

// Read position in the embedded bytes; vorbisfile reads through the callbacks below.
struct MemoryStream {
    std::span<const unsigned char> bytes;
    std::size_t position = 0;
};

// Follows fread: only whole items are copied and their number is returned. With size 4, count 10
// and 18 bytes left, 4 items (16 bytes) are copied and the last 2 bytes stay unread.
std::size_t memory_read(void* ptr, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t left = stream->bytes.size() - stream->position;
    const std::size_t items = std::min(count, left / size);
    std::memcpy(ptr, stream->bytes.data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

int memory_seek(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream->bytes.size());
    ogg_int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<ogg_int64_t>(stream->position); break;
        case SEEK_END: base = size; break;
        default: return -1;
    }
    const ogg_int64_t target = base + offset;
    // A target equal to the size is allowed, since vorbisfile seeks to the end to learn the
    // length. A refused seek leaves the position as it was.
    if (target < 0 || target > size) return -1;
    stream->position = static_cast<std::size_t>(target);
    return 0;
}

long memory_tell(void* source) { return static_cast<long>(static_cast<MemoryStream*>(source)->position); }

// The close callback is null because the bytes are borrowed and there is nothing to close.
constexpr ov_callbacks kMemoryCallbacks{memory_read, memory_seek, nullptr, memory_tell};

// An open vorbisfile decoder over memory; cleared on destruction.
class Decoder {
public:
    explicit Decoder(std::span<const unsigned char> bytes) : stream_{bytes} {}
    ~Decoder() {
        if (open_) ov_clear(&file_);
    }
    // Copying is ruled out because file_ keeps a pointer to stream_ inside the same object, and
    // two copies would both clear the same decoder state.
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Reads the headers only.
    bool test() {
        // open_ is set only on success: when opening fails, vorbisfile has already cleaned up
        // file_, so the destructor must not clear it again.
        open_ = ov_test_callbacks(&stream_, &file_, nullptr, 0, kMemoryCallbacks) == 0;
        return open_;
    }
    bool open() {
        open_ = ov_open_callbacks(&stream_, &file_, nullptr, 0, kMemoryCallbacks) == 0;
        return open_;
    }
    OggVorbis_File* file() { return &file_; }

private:
    MemoryStream stream_;
    OggVorbis_File file_{};
    bool open_ = false;
};

class OggSource final : public Source {
public:
    OggSource(std::span<const unsigned char> bytes, std::uint32_t rate) : bytes_(bytes), rate_(rate) {}

    std::size_t read(std::span<float> out) override {
        if (ended_) return 0;
        if (!decoder_) {
            decoder_ = std::make_unique<Decoder>(bytes_);
            // Data that passed the header check can still fail the full open; the source then
            // simply ends without giving a sample.
            if (!decoder_->open()) return finish();
        }
        std::size_t written = 0;
        // One call may decode fewer samples than asked for, so the loop goes on until the block is
        // full or the stream ends. In the second case the count is short and the rest of `out` is
        // left untouched.
        while (written < out.size()) {
            float** pcm = nullptr;
            int section = 0;
            const int want = static_cast<int>(std::min<std::size_t>(out.size() - written, 4096));
            const long got = ov_read_float(decoder_->file(), &pcm, want, &section);
            if (got == OV_HOLE) continue;  // a gap in the data: carry on with what follows
            if (got <= 0) {
                finish();
                return written;
            }
            // A chained stream may change its channel count between sections, so the count is
            // looked up for the section just decoded. Samples of 0.5 and -0.1 in two channels come
            // out as 0.2.
            const vorbis_info* info = ov_info(decoder_->file(), section);
            const int channels = info ? std::max(info->channels, 1) : 1;
            for (long i = 0; i < got; ++i) {
                float sum = 0.0f;
                for (int c = 0; c < channels; ++c) sum += pcm[c][i];
                out[written + static_cast<std::size_t>(i)] = channels == 1 ? sum : sum / static_cast<float>(channels);
            }
            written += static_cast<std::size_t>(got);
        }
        return written;
    }

    std::uint32_t sample_rate() const override { return rate_; }

private:
    std::size_t finish() {
        ended_ = true;
        decoder_.reset();  // release the decoder's memory as soon as the stream is done
        return 0;
    }

    std::span<const unsigned char> bytes_;
    std::uint32_t rate_;
    std::unique_ptr<Decoder> decoder_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Source> open_ogg(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    Decoder probe(bytes);
    if (!probe.test()) return nullptr;
    const vorbis_info* info = ov_info(probe.file(), -1);
    if (!info || info->rate <= 0 || info->channels <= 0) return nullptr;
    return std::make_unique<OggSource>(bytes, static_cast<std::uint32_t>(info->rate));
}

}  // namespace audio::backend
