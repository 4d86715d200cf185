#pragma once
// Failures raised by the subtitle library. what() is the text the user is shown.

#include <stdexcept>

// A text that should be an integer is not one.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No memory for a buffer; its text is always "Out of memory".
class EOutOfMemory : public std::runtime_error {
public:
    EOutOfMemory() : std::runtime_error("Out of memory") {}
};
