/*
 * Turns the command line into an Arguments value, or nullopt when a word does not fit, and writes
 * the usage text. parse_arguments looks at the first word: a known command selects its own parser,
 * and anything else is read as an option of a plain start. The parsers share one Words cursor,
 * which only moves forward, and fill the same Arguments. They return false at the first word they
 * cannot place, so a partly filled result never reaches the caller. Asking for help only sets a
 * flag, and the remaining words are still checked.
 */
#include "launch/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>
#include <string_view>
#include <utility>
#include <vector>

#include <utf8proc.h>

#include "i18n/text.h"

namespace launch {

namespace {

// Matches whole words exactly, including case; abbreviations are not accepted.
template <typename Value, std::size_t N>
std::optional<Value> look_up(const std::array<std::pair<std::string_view, Value>, N>& table, std::string_view word) {
    for (const auto& [name, value] : table) {
        if (name == word) return value;
    }
    return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, Command>, 4> kCommands{{
    {"status", Command::Status}, {"pomodoro", Command::Pomodoro}, {"show", Command::Show}, {"quit", Command::Quit}}};
constexpr std::array<std::pair<std::string_view, PomodoroAction>, 5> kPomodoroActions{{{"start", PomodoroAction::Start},
                                                                                       {"pause", PomodoroAction::Pause},
                                                                                       {"toggle", PomodoroAction::Toggle},
                                                                                       {"skip", PomodoroAction::Skip},
                                                                                       {"reset", PomodoroAction::Reset}}};
constexpr std::array<std::pair<std::string_view, StatusForm>, 3> kForms{
    {{"text", StatusForm::Text}, {"json", StatusForm::Json}, {"waybar", StatusForm::Waybar}}};
constexpr std::array<std::pair<std::string_view, StartAction>, 2> kStartActions{
    {{"--new-timer", StartAction::NewTimer}, {"--start-focus", StartAction::StartFocus}}};

// Reads the words one by one; each parse step takes what it knows and says whether it went well.
class Words {
public:
    // Keeps a view of the caller's array, which must outlive this object and the words taken from
    // it.
    explicit Words(std::span<const char* const> words) : words_(words) {}
    bool done() const { return next_ == words_.size(); }
    std::string_view take() {
        // There is no bounds check: callers must see done() return false first. A null entry reads
        // as an empty word.
        const char* word = words_[next_++];
        return word != nullptr ? word : "";
    }

private:
    std::span<const char* const> words_;
    std::size_t next_ = 0;
};

bool is_help(std::string_view word) { return word == "--help" || word == "-h"; }

// "5,6,9": descriptors, each a number as the program writes it (no sign, no leading zero).
std::optional<std::vector<int>> descriptors(std::string_view list) {
    std::vector<int> fds;
    while (true) {
        const std::string_view number = list.substr(0, list.find(','));
        int fd = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
        // Zero itself is allowed, but "05" is not.
        const bool plain = !number.empty() && (number == "0" || number.front() != '0');
        // from_chars stops at the first character it cannot use, so the end is compared too: "5x"
        // fails although 5 was read. An empty number fails as well, which rules out "5,,6" and a
        // trailing comma.
        if (error != std::errc() || end != number.data() + number.size() || !plain || fd < 0) return std::nullopt;
        // Tested before adding, so a list of exactly kMaxHandedFds numbers still passes.
        if (fds.size() == kMaxHandedFds) return std::nullopt;
        fds.push_back(fd);
        // No comma was left, so this was the last number. For "5,6" the first round removes "5,"
        // and the second ends here with {5, 6}.
        if (number.size() == list.size()) return fds;
        list.remove_prefix(number.size() + 1);
    }
}

// The options of a plain start: --background, or one of the desktop entry's actions (which show
// the window, so they do not go with --background).
bool parse_run(Words& words, std::string_view first, Arguments& parsed) {
    // The first word was already taken to look for a command and the cursor cannot go back, so it
    // is passed in and the check for more words comes at the end.
    for (std::string_view word = first;; word = words.take()) {
        if (is_help(word)) {
            parsed.help = true;
        } else if (word == "--background") {
            parsed.background = true;
        } else if (word.starts_with(kHandOverOption) && parsed.hand_over.empty()) {
            std::optional<std::vector<int>> fds = descriptors(word.substr(kHandOverOption.size()));
            // A second hand-over option does not get this far: hand_over is no longer empty, so
            // the word matches no branch and is refused.
            if (!fds) return false;
            parsed.hand_over = std::move(*fds);
        } else if (const std::optional<StartAction> action = look_up(kStartActions, word)) {
            // Repeating the same action is harmless; two different ones contradict each other.
            if (parsed.start_action != StartAction::None && parsed.start_action != *action) return false;
            parsed.start_action = *action;
        } else {
            return false;
        }
        if (words.done()) break;
    }
    // Combinations are judged after all words are read, so the order of the options does not
    // matter. Descriptors may only be handed over together with --background.
    if (!parsed.hand_over.empty() && !parsed.background) return false;
    return !(parsed.background && parsed.start_action != StartAction::None);
}

bool parse_status(Words& words, Arguments& parsed) {
    // Stays empty until a form is named, which tells an explicit "text" from the default.
    std::optional<StatusForm> form;
    const auto choose = [&](StatusForm f) {
        // "--json --format json" agrees and passes, while "--json --format=text" is refused.
        if (form && *form != f) return false;
        form = f;
        return true;
    };
    while (!words.done()) {
        const std::string_view word = words.take();
        if (is_help(word)) {
            parsed.help = true;
        } else if (word == "--follow") {
            parsed.follow = true;
        } else if (word == "--json") {
            if (!choose(StatusForm::Json)) return false;
        } else if (word == "--format") {
            // --format as the last word has no value to take, and take() must not be called then.
            if (words.done()) return false;
            const std::optional<StatusForm> named = look_up(kForms, words.take());
            if (!named || !choose(*named)) return false;
        } else if (word.starts_with("--format=")) {
            // 9 is the length of "--format="; with nothing after it the lookup finds no form and
            // the parse fails.
            const std::optional<StatusForm> named = look_up(kForms, word.substr(9));
            if (!named || !choose(*named)) return false;
        } else {
            return false;
        }
    }
    parsed.form = form.value_or(StatusForm::Text);
    return true;
}

bool parse_pomodoro(Words& words, Arguments& parsed) {
    bool action_given = false;
    while (!words.done()) {
        const std::string_view word = words.take();
        if (is_help(word)) {
            parsed.help = true;
        } else if (const std::optional<PomodoroAction> action = look_up(kPomodoroActions, word); action && !action_given) {
            parsed.pomodoro = *action;
            action_given = true;
        } else {
            // A second action ends here even if it repeats the first, unlike the repeated options
            // of a plain start.
            return false;
        }
    }
    // A bare "pomodoro" is an error, but "pomodoro --help" needs no action.
    return action_given || parsed.help;
}

// show and quit take nothing but --help.
bool parse_plain(Words& words, Arguments& parsed) {
    while (!words.done()) {
        if (!is_help(words.take())) return false;
        parsed.help = true;
    }
    return true;
}

}  // namespace

// The program's own name must not be among the arguments, since the first word is taken for a
// command or option. No words at all is valid and gives the default Arguments.
std::optional<Arguments> parse_arguments(std::span<const char* const> arguments) {
    Arguments parsed;
    Words words(arguments);
    if (words.done()) return parsed;
    const std::string_view first = words.take();
    const std::optional<Command> command = look_up(kCommands, first);
    if (!command) return parse_run(words, first, parsed) ? std::optional(parsed) : std::nullopt;
    parsed.command = *command;
    bool valid = false;
    switch (*command) {
        case Command::Status: valid = parse_status(words, parsed); break;
        case Command::Pomodoro: valid = parse_pomodoro(words, parsed); break;
        case Command::Show:
        case Command::Quit: valid = parse_plain(words, parsed); break;
        // Not in kCommands, so the lookup cannot produce it; the case completes the switch.
        case Command::Run: break;
    }
    return valid ? std::optional(parsed) : std::nullopt;
}

// Lines up the further synopses under the first one, whatever the length of the translated prefix.
// The measurement relies on the translation ending with the synopsis.
std::string usage() {
    // TRANSLATORS: before the ways to start the program on the command line.
    const std::string first = i18n::tr_fmt("usage: {}", kSynopses[0]);
    // The columns the translated "usage: " takes, for the lines under it.
    const std::string_view prefix(first.data(), first.size() - std::string_view(kSynopses[0]).size());
    std::size_t columns = 0;
    for (std::size_t at = 0; at < prefix.size();) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(prefix.data() + at),
                                                    static_cast<utf8proc_ssize_t>(prefix.size() - at), &c);
        if (n <= 0) break;
        // Counts terminal columns rather than bytes: "usage: " gives 7, a wide East Asian
        // character counts 2 and a combining mark 0.
        columns += static_cast<std::size_t>(std::max(utf8proc_charwidth(c), 0));
        at += static_cast<std::size_t>(n);
    }
    std::string text = first;
    // The first synopsis is already in the text, so this starts at 1.
    for (std::size_t i = 1; i < kSynopses.size(); ++i) {
        text += '\n';
        text.append(columns, ' ');
        text += kSynopses[i];
    }
    return text;
}

}  // namespace launch
