#pragma once
// GStreamer's failures in the media graph's terms: the 32-bit result code that the Windows media
// framework gives the same failure, the message the graph's exception carries, and the log line
// every error and warning leaves on stderr.

#include "components/base/exceptions.h"

#include <gst/gst.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace GraphCode {
constexpr std::uint32_t FileNotFound = 0x80070002;
constexpr std::uint32_t AccessDenied = 0x80070005;
constexpr std::uint32_t UnknownType = 0x80040240;
constexpr std::uint32_t NoDecoder = 0x80040265;
constexpr std::uint32_t BrokenStream = 0x8004022F;
constexpr std::uint32_t Failed = 0x80004005;
} // namespace GraphCode

std::uint32_t GraphErrorCode(const GError& error);

// The text (cut to at most 255 bytes, never inside a UTF-8 sequence), then " ($%X).".
std::string GraphErrorMessage(std::string_view text, std::uint32_t code);

EDirectShowException GraphFailure(const GError& error);
EDirectShowException GraphFailure(std::string_view text, std::uint32_t code);

// Keeps, on an error, warning or missing-plug-in message, the path of the element that posted
// it. Call it in the posting thread (a bus sync handler): by the time the message is logged, the
// element may have left its bin, and its path would no longer say where the message came from.
void KeepMessageSource(GstMessage* message);

// Writes errors, warnings and missing plug-ins to stderr, one line each with the element's path
// (the one kept when it was posted, if any) and GStreamer's debug detail; other messages leave
// no trace.
void LogBusMessage(GstMessage* message);
