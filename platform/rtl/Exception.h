// Base exception of the run-time layer and of every library built on it.
#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

// An error with a message text meant for the user or the log.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const { return what(); }
};

// A text that does not convert to the asked type, or a format that does not fit its arguments.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

} // namespace rtl
