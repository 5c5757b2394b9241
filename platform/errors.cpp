/*
 * Builds the exceptions for failed I/O and operating system calls. Each constructor turns its code
 * into the message for the Exception base, then keeps the code.
 */
#include "platform/errors.h"

namespace kelvorin {

EInOutError::EInOutError(int errorCode)
    : Exception(MessageFor(errorCode))
    , errorCode_(errorCode) {}

std::string EInOutError::MessageFor(int errorCode) {
    switch (errorCode) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // A code without its own text still shows its number: 103 gives "I/O error 103".
        return "I/O error " + std::to_string(errorCode);
    }
}

namespace {

std::string OSErrorMessage(int errorCode, const std::string& systemText) {
    // Code 0 drops systemText as well; any other code puts it on a second line.
    if (errorCode == 0) {
        return "A call to an OS function failed";
    }
    return "System Error.  Code: " + std::to_string(errorCode) + ".\r\n" + systemText;
}

} // namespace

EOSError::EOSError(int errorCode, const std::string& systemText)
    : Exception(OSErrorMessage(errorCode, systemText))
    , errorCode_(errorCode) {}

} // namespace kelvorin
