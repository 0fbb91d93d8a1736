#pragma once

#include <string>

namespace app {

// What the clocks tell the desktop, window or not.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Shows a desktop notification. Never waits; without a notification service nothing is shown.
    virtual void notify(const std::string& summary, const std::string& body) = 0;
    // Asks the desktop to draw the user's attention to the window when it does not have the focus.
    virtual void request_attention() = 0;
};

}  // namespace app
