/*
 * Compresses a mono float buffer into an Ogg Vorbis file. Control runs from write_ogg_vorbis,
 * which opens the file, to an Encoder whose start writes the header pages and whose encode then
 * feeds the samples through in chunks. Finished blocks become packets, packets become pages, and
 * pages go to disk. start has to succeed before encode runs, since it sets up the codec state that
 * both share.
 */
#include "ogg_vorbis.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace synth {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen does not reach fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Owns the libvorbis and libogg encoder state for one stream.
class Encoder {
public:
    Encoder() {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comment_);
    }
    // Tears down in reverse order of setup, because the block refers to the DSP state and that
    // refers to info_. The flags limit cleanup to the parts start actually reached.
    ~Encoder() {
        if (stream_ready_) ogg_stream_clear(&stream_);
        if (block_ready_) vorbis_block_clear(&block_);
        if (dsp_ready_) vorbis_dsp_clear(&dsp_);
        vorbis_comment_clear(&comment_);
        vorbis_info_clear(&info_);
    }
    // A copy would clear the same library allocations twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    bool start(float quality, const std::string& title, std::FILE* out) {
        if (vorbis_encode_init_vbr(&info_, 1, sample_rate, quality) != 0) return false;
        vorbis_comment_add_tag(&comment_, "TITLE", title.c_str());
        vorbis_comment_add_tag(&comment_, "ARTIST", "Brindlewood Labs");
        if (vorbis_analysis_init(&dsp_, &info_) != 0) return false;
        dsp_ready_ = true;
        if (vorbis_block_init(&dsp_, &block_) != 0) return false;
        block_ready_ = true;
        // A fixed serial number keeps the output identical from run to run.
        if (ogg_stream_init(&stream_, 0x56455350) != 0) return false;
        stream_ready_ = true;
        ogg_packet header, header_comment, header_code;
        vorbis_analysis_headerout(&dsp_, &comment_, &header, &header_comment, &header_code);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &header_comment);
        ogg_stream_packetin(&stream_, &header_code);
        ogg_page page;
        // Flushing forces the headers out even though the page isn't full, so audio data begins on
        // a fresh page as the Vorbis mapping for Ogg requires.
        while (ogg_stream_flush(&stream_, &page) != 0)
            if (!write_page(page, out)) return false;
        return true;
    }

    bool encode(const Buffer& samples, std::FILE* out) {
        constexpr std::size_t chunk = 4096;
        // Feeding in pieces bounds the library's input buffer: 10000 samples go in as 4096, 4096
        // and 1808.
        for (std::size_t at = 0; at < samples.size(); at += chunk) {
            const std::size_t n = std::min(chunk, samples.size() - at);
            float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
            std::copy_n(samples.data() + at, n, buffer[0]);
            vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
            if (!drain(out)) return false;
        }
        // A count of zero marks the end of the stream. The library then releases its remaining
        // blocks and flags the last packet, which makes drain push out the final, partly filled
        // page.
        vorbis_analysis_wrote(&dsp_, 0);
        return drain(out);
    }

private:
    static bool write_page(const ogg_page& page, std::FILE* out) {
        return std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), out) ==
                   static_cast<std::size_t>(page.header_len) &&
               std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), out) ==
                   static_cast<std::size_t>(page.body_len);
    }

    // Moves whatever is ready from analysis to disk. Leftover input stays in dsp_ and an
    // unfinished page stays in stream_ until a later call.
    bool drain(std::FILE* out) {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    if (!write_page(page, out)) return false;
            }
        }
        return true;
    }

    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool dsp_ready_ = false, block_ready_ = false, stream_ready_ = false;
};

}  // namespace

bool write_ogg_vorbis(const std::filesystem::path& path, const Buffer& samples, float quality,
                      const std::string& title) {
    File out{std::fopen(path.c_str(), "wb")};
    if (!out) return false;
    Encoder encoder;
    return encoder.start(quality, title, out.get()) && encoder.encode(samples, out.get());
}

}  // namespace synth
