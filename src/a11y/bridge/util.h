#pragma once

#include <atk/atk.h>

#include <string>

namespace a11y::bridge {

// ATK asks the toolkit, through AtkUtil's class, for the root of its objects and to hook the
// signals the bridge turns into AT-SPI events. These are the program's answers: the root given
// here until it is taken back, and each listener an emission hook on the signal it names
// ("Toolkit:Type:signal").
void install_util(AtkObject* root, const std::string& toolkit, const std::string& version);
void uninstall_util();
bool util_installed();
// How many event listeners the bridge holds now: some reader listens while there are any.
int event_listeners();

}  // namespace a11y::bridge
