#pragma once

// Opening a web address with the desktop's handler for web addresses.

#include <functional>
#include <string>

namespace kelvorin {

// Asks the desktop to open the address in the user's browser. A failure is silent: the
// caller neither learns of it nor retries.
void OpenWebAddress(const std::string& address);

// Replaces the desktop's handler, so that tests see the request instead of a browser.
void SetWebAddressOpener(std::function<void(const std::string&)> opener);

} // namespace kelvorin
