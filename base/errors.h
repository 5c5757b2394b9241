#pragma once

// The failures of the program. Handlers let them pass; the application object shows
// what() in the standard error report.

#include <exception>
#include <string>

namespace kelvorin {

class Exception : public std::exception {
public:
    explicit Exception(std::string message)
        : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

// A text that is not a number.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A value that the calculation does not accept, such as an impossible axial length.
class ERangeError : public Exception {
    using Exception::Exception;
};

// Errors reported by the processor.
class EExternal : public Exception {
    using Exception::Exception;
};

class EMathError : public EExternal {
    using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp()
        : EMathError("Invalid floating point operation") {}
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide()
        : EMathError("Floating point division by zero") {}
};

class EOverflow : public EMathError {
public:
    EOverflow()
        : EMathError("Floating point overflow") {}
};

// A failed file operation. The message follows from the code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    // A code with more than one cause, each told in words of its own.
    EInOutError(int errorCode, const std::string& message);
    int ErrorCode() const noexcept { return errorCode_; }

    // "File not found" for 2, ..., "I/O error 32" for a code without a text of its own.
    static std::string MessageFor(int errorCode);

private:
    int errorCode_;
};

class EPrinter : public Exception {
    using Exception::Exception;
};

} // namespace kelvorin
