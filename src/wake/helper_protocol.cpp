/*
 * Translates between message texts and values for both ends of the socket. A request is parsed
 * strictly and checked against the caller's `now`, so one that is returned holds either no instant
 * or one within the bounds. Answers are written and read through one table, which keeps both
 * directions in step.
 */
#include "wake/helper_protocol.h"

#include <array>
#include <charconv>
#include <utility>

namespace wake::protocol {

namespace {

constexpr std::string_view kAt = "at ";

// The size must match the entries: a spare one would be value-initialized to Ready with an empty
// text, and an empty message would then read as Ready.
constexpr std::array<std::pair<Answer, std::string_view>, 8> kAnswers{{
    {Answer::Ready, "ready"},
    {Answer::Refused, "refused"},
    {Answer::Armed, "armed"},
    {Answer::Off, "off"},
    {Answer::Invalid, "invalid"},
    {Answer::Failed, "failed"},
    {Answer::Fired, "fired"},
    {Answer::ClockSet, "clock"},
}};

// Decimal digits only, no sign, no leading zero, at most 12 of them.
std::optional<std::int64_t> read_seconds(std::string_view digits) {
    if (digits.empty() || digits.size() > 12 || digits.front() == '0') return std::nullopt;
    std::int64_t value = 0;
    for (const char c : digits) {
        // from_chars alone would accept a minus sign.
        if (c < '0' || c > '9') return std::nullopt;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Request> read_request(std::string_view message, std::int64_t now) {
    if (message.size() > kLongestMessage) return std::nullopt;
    // An empty instant inside a present Request means "off"; an empty outer optional means no
    // request.
    if (message == "off") return Request{std::nullopt};
    if (!message.starts_with(kAt)) return std::nullopt;
    const std::optional<std::int64_t> at = read_seconds(message.substr(kAt.size()));
    // With now = 1000, instants 1001 to 692200 are accepted.
    if (!at || *at <= now || *at - now > kFurthestAhead) return std::nullopt;
    return Request{at};
}

std::string request_text(std::optional<std::int64_t> at) {
    return at ? std::string(kAt) + std::to_string(*at) : std::string("off");
}

std::string_view answer_text(Answer answer) {
    for (const auto& [a, text] : kAnswers) {
        if (a == answer) return text;
    }
    return {};
}

std::optional<Answer> read_answer(std::string_view message) {
    for (const auto& [a, text] : kAnswers) {
        if (text == message) return a;
    }
    return std::nullopt;
}

}  // namespace wake::protocol
