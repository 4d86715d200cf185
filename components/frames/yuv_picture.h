#pragma once
// Decoded YUV frames kept as the decoder made them and painted through libyuv's row converters,
// which have fast paths for every common decoder format: a line of the picture is sampled into
// a small buffer and converted straight into the painted image.

#include "components/frames/video_picture.h"

#include <gst/video/video.h>

#include <memory>

// The picture of buffer, in the format info describes; nothing when libyuv has no converter for
// the format or the colour matrix (the caller converts it another way).
std::shared_ptr<const VideoFrame::Picture> MakeYuvPicture(const GstVideoInfo& info,
                                                          GstBuffer* buffer, QSize pictureAspect);
