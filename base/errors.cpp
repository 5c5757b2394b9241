#include "base/errors.h"

namespace kelvorin {

EInOutError::EInOutError(int errorCode)
    : Exception(MessageFor(errorCode))
    , errorCode_(errorCode) {}

EInOutError::EInOutError(int errorCode, const std::string& message)
    : Exception(message)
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
    case 50:
        // A results log on a network share whose locks stay on the workstation.
        return "Network share mounted without file locking";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        // Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) on
        // "literal" + std::string in optimised builds.
        std::string message = "I/O error ";
        message += std::to_string(errorCode);
        return message;
    }
}

} // namespace kelvorin
