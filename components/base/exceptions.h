#pragma once
// Failures raised by the components. what() is the text the default exception report shows.

#include <cstdint>
#include <stdexcept>
#include <string>

// A media graph operation failed; carries the 32-bit result code that the message ends with.
class EDirectShowException : public std::runtime_error {
public:
    EDirectShowException(const std::string& message, std::uint32_t code)
        : std::runtime_error(message), m_code(code) {}
    std::uint32_t Code() const { return m_code; }

private:
    std::uint32_t m_code;
};

// A system resource (a timer) could not be had.
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
