#pragma once
// The clips that scripts/make_clips.sh writes into the build (KV_CLIP_DIR): 320x240, 25 fps,
// about 3 s, with a sine tone unless the name says otherwise. Beside them: bars-FORMAT.mkv, ten
// frames of lossless colour bars in each decoder format the frame tests paint, and the
// end-to-end tests' blue_6s.avi and blue_30s.avi.

#include <string>

namespace clips {
inline constexpr const char* MjpegMp3Avi = "mjpeg_mp3.avi";
inline constexpr const char* Mpeg4Mp3Avi = "mpeg4_mp3.avi";
inline constexpr const char* Wmv2Wmv = "wmv2_wma2.wmv";
inline constexpr const char* Wmv2Asf = "wmv2_wma2.asf";
inline constexpr const char* Mpeg1Mpg = "mpeg1_mp2.mpg";
inline constexpr const char* VideoOnlyAvi = "video_only.avi";
inline constexpr const char* AudioOnlyAvi = "audio_only.avi";
inline constexpr const char* UnknownCodecAvi = "unknown_codec.avi";     // no decoder
inline constexpr const char* PartlyPlayableAvi = "partly_playable.avi"; // sound only plays
inline constexpr const char* TruncatedAvi = "truncated.avi";    // cut inside the header
inline constexpr const char* CutInHalfAvi = "cut_in_half.avi";  // plays its first half
inline constexpr const char* EmptyAvi = "empty.avi";            // 0 bytes
inline constexpr const char* RandomAvi = "random.avi";          // 64 KiB of noise
inline constexpr const char* FastMpeg4Avi = "fast_mpeg4.avi";   // 640x480 MPEG-4 at 240 fps

inline std::string Path(const char* name)
{
    return std::string(KV_CLIP_DIR) + "/" + name;
}
} // namespace clips
