/*
 * Defines three functions under alsa-lib's own names, so the program's calls land here first, and
 * finds the real ones with dlsym(RTLD_NEXT). The wrappers record opens and closes in one shared
 * Spy, which opens reads and break_open_streams marks. A mutex guards the record.
 */
#include "alsa_spy.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>

namespace {

struct Spy {
    std::mutex mutex;
    std::map<std::string, std::size_t> opens;
    std::set<snd_pcm_t*> open_pcms;
    std::set<snd_pcm_t*> broken;
};

Spy& spy() {
    static Spy s;
    return s;
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace alsa_spy {

std::size_t opens(const std::string& name) {
    std::lock_guard lock(spy().mutex);
    const auto it = spy().opens.find(name);
    return it == spy().opens.end() ? 0 : it->second;
}

void break_open_streams() {
    std::lock_guard lock(spy().mutex);
    // A copy of the set, so a stream opened later writes normally.
    spy().broken = spy().open_pcms;
}

}  // namespace alsa_spy

extern "C" {

int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode) {
    static const auto open = real<int (*)(snd_pcm_t**, const char*, snd_pcm_stream_t, int)>("snd_pcm_open");
    const int result = open(pcm, name, stream, mode);
    std::lock_guard lock(spy().mutex);
    // Failed opens count too, which lets a test count the attempts on a device that never opens.
    ++spy().opens[name];
    if (result >= 0) spy().open_pcms.insert(*pcm);
    return result;
}

int snd_pcm_close(snd_pcm_t* pcm) {
    static const auto close = real<int (*)(snd_pcm_t*)>("snd_pcm_close");
    {
        // Forgotten before the real close: afterwards a new PCM may get the same address and would
        // inherit the broken mark.
        std::lock_guard lock(spy().mutex);
        spy().open_pcms.erase(pcm);
        spy().broken.erase(pcm);
    }
    return close(pcm);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
    static const auto writei =
        real<snd_pcm_sframes_t (*)(snd_pcm_t*, const void*, snd_pcm_uframes_t)>("snd_pcm_writei");
    {
        std::lock_guard lock(spy().mutex);
        if (spy().broken.count(pcm) != 0) return -EPIPE;
    }
    return writei(pcm, buffer, size);
}

}  // extern "C"
