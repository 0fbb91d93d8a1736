#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the program and vesperly-wake-helper say to each other over the socket pair between them:
// one short text per message (SOCK_SEQPACKET keeps each whole).
//
//   program -> helper   "at <unix seconds>"   set the one wake-up, replacing the one before
//                       "off"                 no wake-up
//   helper -> program   "ready"               the helper holds an alarm-clock timer
//                       "refused"             it may not have one (no right): it ends
//                       "armed", "off"        done as asked
//                       "invalid"             the message was not one of the above, or its time
//                                             not within the bounds: nothing changed
//                       "failed"              the timer could not be set
//                       "fired"               the wake-up came
//                       "clock"               the wall clock was set
namespace wake::protocol {

// No message is longer; a longer one is not one.
inline constexpr std::size_t kLongestMessage = 32;
// A wake-up asked for lies no further ahead than this: the next alarm is at most a week away (and
// an hour, across a change of summer time).
inline constexpr std::int64_t kFurthestAhead = 8 * 86400;

// A request to the helper, read: the instant to wake at, or none for "off". Nullopt when the text
// is not a request or its instant is not after `now` and within kFurthestAhead of it.
struct Request {
    std::optional<std::int64_t> at;
};
std::optional<Request> read_request(std::string_view message, std::int64_t now);
std::string request_text(std::optional<std::int64_t> at);

enum class Answer : std::uint8_t { Ready, Refused, Armed, Off, Invalid, Failed, Fired, ClockSet };
std::string_view answer_text(Answer answer);
std::optional<Answer> read_answer(std::string_view message);

}  // namespace wake::protocol
