/*
 * Turns GStreamer errors into result codes, exception texts and log lines. A GError's domain
 * selects the table that gives its code, and GraphFailure joins that code to the text. Logging
 * takes two steps on one message: KeepMessageSource attaches the poster's path to it, and
 * LogBusMessage later reads that path back through the same quark.
 */
#include "components/media/graph_errors.h"

#include "components/media/gst_handles.h"

#include <gst/pbutils/missing-plugins.h>

#include <cstdio>

namespace {

std::uint32_t resourceCode(int code)
{
    switch (code) {
    case GST_RESOURCE_ERROR_NOT_FOUND:
        return GraphCode::FileNotFound;
    case GST_RESOURCE_ERROR_OPEN_READ: // also a directory given as a file
    case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
    case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        return GraphCode::AccessDenied;
    default:
        return GraphCode::Failed;
    }
}

std::uint32_t streamCode(int code)
{
    switch (code) {
    case GST_STREAM_ERROR_TYPE_NOT_FOUND:
    case GST_STREAM_ERROR_WRONG_TYPE:
        return GraphCode::UnknownType;
    case GST_STREAM_ERROR_CODEC_NOT_FOUND:
        return GraphCode::NoDecoder;
    case GST_STREAM_ERROR_DECODE:
    case GST_STREAM_ERROR_DEMUX:
    case GST_STREAM_ERROR_FORMAT:
        return GraphCode::BrokenStream;
    default:
        return GraphCode::Failed;
    }
}

// Cuts at a byte that does not continue a UTF-8 sequence.
std::string_view cutText(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // Since the text is longer than limit, text[end] exists and is the first byte to drop. With
    // limit 255 and a two-byte character at 254 and 255, byte 255 is a continuation, so end steps
    // back to 254 and the whole character goes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool isLogged(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_WARNING:
        return true;
    case GST_MESSAGE_ELEMENT:
        // Element messages carry many other notices, so only the missing-plug-in kind counts.
        return gst_is_missing_plugin_message(message);
    default:
        return false;
    }
}

GQuark sourceQuark()
{
    // GLib keeps the pointer it is given here, so the name has to be a literal that is never
    // freed.
    static const GQuark quark = g_quark_from_static_string("kestravel-message-source");
    return quark;
}

// One write per message, so lines from several threads do not interleave.
void logLine(const char* kind, GstMessage* message, const char* text, const char* detail)
{
    // The kept path belongs to the message and must not be freed here; only the fallback path is
    // newly allocated, and its handle frees it.
    const auto* kept = static_cast<const gchar*>(
        gst_mini_object_get_qdata(GST_MINI_OBJECT(message), sourceQuark()));
    const GCharHandle source(!kept && message->src ? gst_object_get_path_string(message->src)
                                                   : nullptr);
    const gchar* path = kept ? kept : source.get();
    std::fprintf(stderr, "kestravel: GStreamer %s from %s: %s%s%s\n", kind,
                 path ? path : "(unknown)", text ? text : "", detail ? "\n  " : "",
                 detail ? detail : "");
}

} // namespace

std::uint32_t GraphErrorCode(const GError& error)
{
    // Error codes are numbered separately in each domain, so the domain has to be matched before
    // the code means anything.
    if (error.domain == GST_RESOURCE_ERROR)
        return resourceCode(error.code);
    if (error.domain == GST_STREAM_ERROR)
        return streamCode(error.code);
    if (error.domain == GST_CORE_ERROR && error.code == GST_CORE_ERROR_MISSING_PLUGIN)
        return GraphCode::NoDecoder;
    return GraphCode::Failed;
}

std::string GraphErrorMessage(std::string_view text, std::uint32_t code)
{
    // The longest suffix is 13 characters, such as " ($80070002).", plus the terminating zero, so
    // 16 bytes suffice. The 255-byte limit covers the text alone.
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " ($%X).", static_cast<unsigned>(code));
    return std::string(cutText(text, 255)) + suffix;
}

EDirectShowException GraphFailure(const GError& error)
{
    return GraphFailure(error.message ? error.message : "", GraphErrorCode(error));
}

EDirectShowException GraphFailure(std::string_view text, std::uint32_t code)
{
    return EDirectShowException(GraphErrorMessage(text, code), code);
}

void KeepMessageSource(GstMessage* message)
{
    // The message owns the path and releases it with g_free when it is itself freed.
    if (message->src && isLogged(message))
        gst_mini_object_set_qdata(GST_MINI_OBJECT(message), sourceQuark(),
                                  gst_object_get_path_string(message->src), &g_free);
}

void LogBusMessage(GstMessage* message)
{
    GError* rawError = nullptr;
    gchar* rawDebug = nullptr;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        gst_message_parse_error(message, &rawError, &rawDebug);
        break;
    case GST_MESSAGE_WARNING:
        gst_message_parse_warning(message, &rawError, &rawDebug);
        break;
    case GST_MESSAGE_ELEMENT:
        if (gst_is_missing_plugin_message(message)) {
            const GCharHandle description(gst_missing_plugin_message_get_description(message));
            logLine("missing plug-in", message, description.get(), nullptr);
        }
        return;
    default:
        return;
    }
    // The parse calls return copies that the caller owns; from here the handles free them.
    const GErrorHandle error(rawError);
    const GCharHandle debug(rawDebug);
    logLine(GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ? "error" : "warning", message,
            error ? error->message : nullptr, debug.get());
}
