/*
 * Lists the sound devices ALSA knows and answers questions about them. list_devices joins two
 * sources: the configured names that alsa-lib hints at, and the hardware found by walking the
 * cards and their PCM devices. read_name_hints and read_cards make the library calls and turn the
 * results into plain values, which build_device_list merges without touching the library.
 * discards_samples looks a name up in the ALSA configuration to tell whether it leads to a null
 * PCM. The unique_ptr deleters release what the library calls hand over.
 */
#include "audio/backend/device_list.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "audio/backend/alsa_quiet.h"

namespace audio::backend {

namespace {

// ALSA leaves IOID out for a name that works both ways, so a missing value counts as Both, as does
// a text not known here.
Direction direction_from_ioid(const std::optional<std::string>& ioid) {
    if (!ioid) return Direction::Both;
    if (*ioid == "Output") return Direction::Playback;
    if (*ioid == "Input") return Direction::Capture;
    return Direction::Both;
}

std::string card_pcm_title(const Card& card, const CardPcm& pcm) {
    const bool has_card = card.name && !card.name->empty();
    const bool has_pcm = pcm.name && !pcm.name->empty();
    if (has_card && has_pcm) return *card.name + ", " + *pcm.name;
    if (has_card) return *card.name;
    if (has_pcm) return *pcm.name;
    return fmt::format("Card {}", card.number);
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using MallocString = std::unique_ptr<char, FreeDeleter>;

// The library returns a malloc'd string, or null when the hint lacks the field; the text is copied
// and the original freed here.
std::optional<std::string> hint_value(const void* hint, const char* id) {
    MallocString value(snd_device_name_get_hint(hint, id));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

struct HintsDeleter {
    void operator()(void** hints) const { snd_device_name_free_hint(hints); }
};
// snd_config_update_ref counts a reference on the shared configuration tree, so it is given back,
// not deleted.
struct ConfigUnref {
    void operator()(snd_config_t* config) const { snd_config_unref(config); }
};
// A definition found by search is the caller's own expanded copy and is deleted whole.
struct ConfigDeleter {
    void operator()(snd_config_t* config) const { snd_config_delete(config); }
};
struct CtlDeleter {
    void operator()(snd_ctl_t* ctl) const { snd_ctl_close(ctl); }
};
struct CardInfoDeleter {
    void operator()(snd_ctl_card_info_t* info) const { snd_ctl_card_info_free(info); }
};
struct PcmInfoDeleter {
    void operator()(snd_pcm_info_t* info) const { snd_pcm_info_free(info); }
};

}  // namespace

// Hints come first and keep their order; card entries follow, unless their exact name is listed
// already. Device 3 on card 1 adds hw:CARD=1,DEV=3 and plughw:CARD=1,DEV=3.
std::vector<Device> build_device_list(const std::vector<NameHint>& hints, const std::vector<Card>& cards) {
    std::vector<Device> list;
    for (const NameHint& hint : hints) {
        if (!hint.name) continue;
        list.push_back(Device{*hint.name, hint.desc, direction_from_ioid(hint.ioid)});
    }
    auto listed = [&list](const std::string& name) {
        return std::any_of(list.begin(), list.end(), [&name](const Device& d) { return d.name == name; });
    };
    for (const Card& card : cards) {
        for (const CardPcm& pcm : card.pcms) {
            if (!pcm.playback && !pcm.capture) continue;
            const Direction direction = pcm.playback && pcm.capture ? Direction::Both
                                        : pcm.playback              ? Direction::Playback
                                                                    : Direction::Capture;
            const std::string title = card_pcm_title(card, pcm);
            const std::string suffix = fmt::format(":CARD={},DEV={}", card.number, pcm.device);
            const std::string hw = "hw" + suffix;
            if (!listed(hw)) {
                list.push_back(Device{hw, title + "\nDirect hardware device without any conversions", direction});
            }
            const std::string plughw = "plughw" + suffix;
            if (!listed(plughw)) {
                list.push_back(Device{plughw, title + "\nHardware device with all software conversions", direction});
            }
        }
    }
    return list;
}

std::vector<NameHint> read_name_hints() {
    quiet_alsa();
    std::vector<NameHint> out;
    void** raw = nullptr;
    // Card -1 asks for all cards. The result is a null-terminated array, which the loop below
    // relies on, and one call frees it whole.
    if (snd_device_name_hint(-1, "pcm", &raw) < 0 || raw == nullptr) return out;
    std::unique_ptr<void*, HintsDeleter> hints(raw);
    for (void** h = hints.get(); *h != nullptr; ++h) {
        out.push_back(NameHint{hint_value(*h, "NAME"), hint_value(*h, "DESC"), hint_value(*h, "IOID")});
    }
    return out;
}

std::vector<Card> read_cards() {
    quiet_alsa();
    std::vector<Card> cards;
    int number = -1;
    // snd_card_next takes the last number and gives the next, starting from -1; after the last
    // card it gives -1 again, which ends the loop. The devices of a card are walked the same way
    // below.
    while (snd_card_next(&number) == 0 && number >= 0) {
        Card card;
        card.number = number;
        snd_ctl_t* raw_ctl = nullptr;
        const std::string ctl_name = fmt::format("hw:{}", number);
        if (snd_ctl_open(&raw_ctl, ctl_name.c_str(), 0) < 0) continue;
        std::unique_ptr<snd_ctl_t, CtlDeleter> ctl(raw_ctl);

        snd_ctl_card_info_t* raw_card_info = nullptr;
        if (snd_ctl_card_info_malloc(&raw_card_info) < 0) continue;
        std::unique_ptr<snd_ctl_card_info_t, CardInfoDeleter> card_info(raw_card_info);
        if (snd_ctl_card_info(ctl.get(), card_info.get()) >= 0) {
            if (const char* name = snd_ctl_card_info_get_name(card_info.get())) card.name = name;
        }

        snd_pcm_info_t* raw_pcm_info = nullptr;
        if (snd_pcm_info_malloc(&raw_pcm_info) < 0) continue;
        std::unique_ptr<snd_pcm_info_t, PcmInfoDeleter> pcm_info(raw_pcm_info);
        int device = -1;
        while (snd_ctl_pcm_next_device(ctl.get(), &device) == 0 && device >= 0) {
            CardPcm pcm;
            pcm.device = device;
            for (snd_pcm_stream_t stream : {SND_PCM_STREAM_PLAYBACK, SND_PCM_STREAM_CAPTURE}) {
                snd_pcm_info_set_device(pcm_info.get(), static_cast<unsigned>(device));
                snd_pcm_info_set_subdevice(pcm_info.get(), 0);
                snd_pcm_info_set_stream(pcm_info.get(), stream);
                // A failed query is taken to mean that the device has no such stream, so its flag
                // stays false.
                if (snd_ctl_pcm_info(ctl.get(), pcm_info.get()) < 0) continue;
                (stream == SND_PCM_STREAM_PLAYBACK ? pcm.playback : pcm.capture) = true;
                // Playback is asked first, so its name wins and the capture name serves only when
                // there is none.
                if (!pcm.name) {
                    if (const char* name = snd_pcm_info_get_name(pcm_info.get())) pcm.name = name;
                }
            }
            card.pcms.push_back(std::move(pcm));
        }
        cards.push_back(std::move(card));
    }
    return cards;
}

std::vector<Device> list_devices() { return build_device_list(read_name_hints(), read_cards()); }

bool is_output(const Device& device) { return device.direction != Direction::Capture; }

bool discards_samples(const std::string& pcm_name) {
    // A definition may name another PCM instead ("pcm.quiet \"null\""); follow a few of those.
    constexpr int kMaxAliases = 8;
    quiet_alsa();
    snd_config_t* raw_top = nullptr;
    if (snd_config_update_ref(&raw_top) < 0 || raw_top == nullptr) return false;
    const std::unique_ptr<snd_config_t, ConfigUnref> top(raw_top);
    std::string name = pcm_name;
    // Each round either follows an alias or decides by the definition's type. With pcm.quiet set
    // to "null", the first round changes the name to null and the second finds the type null. The
    // limit ends a circle of aliases with false.
    for (int i = 0; i < kMaxAliases; ++i) {
        snd_config_t* raw_definition = nullptr;
        if (snd_config_search_definition(top.get(), "pcm", name.c_str(), &raw_definition) < 0) return false;
        const std::unique_ptr<snd_config_t, ConfigDeleter> definition(raw_definition);
        const char* text = nullptr;
        if (snd_config_get_string(definition.get(), &text) >= 0) {
            // Copied before the definition that owns the text is released at the end of this
            // round.
            name = text;
            continue;
        }
        snd_config_t* type = nullptr;
        return snd_config_search(definition.get(), "type", &type) >= 0 && snd_config_get_string(type, &text) >= 0 &&
               std::string_view(text) == "null";
    }
    return false;
}

std::optional<std::string> description_first_line(const Device& device) {
    if (!device.description) return std::nullopt;
    const std::string& d = *device.description;
    // Without a line break find gives npos, and substr then takes the whole text.
    return d.substr(0, d.find('\n'));
}

std::string display_name(const Device& device) {
    return description_first_line(device).value_or(device.name);
}

}  // namespace audio::backend
