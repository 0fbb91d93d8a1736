#pragma once

#include <cstddef>
#include <string>

// Watches the program's calls into ALSA from inside the test program, which stands in for three of
// alsa-lib's functions and passes every call on to the real one: it counts the PCMs opened by name,
// and it can make the streams open now fail every write from then on, as a card that keeps
// underrunning would.
namespace alsa_spy {

// Calls of snd_pcm_open for this device name since the test program started.
std::size_t opens(const std::string& name);

// Every write to a PCM that is open now reports an underrun (-EPIPE) until the PCM is closed.
void break_open_streams();

}  // namespace alsa_spy
