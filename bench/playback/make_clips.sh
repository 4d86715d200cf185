#!/usr/bin/env bash
# Writes the benchmark's two 10 s 1080p30 clips into CACHE_DIR unless they are already there:
# bars-h264-i420-aac.mp4 (8-bit 4:2:0 x264 + AAC in MP4) and bars-mpeg4-mp3.avi (MPEG-4 part 2 + MP3 in AVI).
# The picture: colour bars scrolling 4 pixels a frame to the left with a running clock, so every
# frame differs and the decoders do real work, and a fixed black strip 16 pixels wide at the
# centre (x 952..967, y 300..599) that the probe measures the scroll against (frame_index.h).
set -euo pipefail
cache=${1:?usage: make_clips.sh CACHE_DIR}
mkdir -p "$cache"

audio=(audiotestsrc num-buffers=100 samplesperbuffer=4800 wave=sine freq=440
  ! audio/x-raw,rate=48000,channels=2)

have() { gst-inspect-1.0 "$1" >/dev/null 2>&1; }

aac_encoder() {
  local e
  for e in avenc_aac voaacenc fdkaacenc; do
    if have "$e"; then echo "$e"; return; fi
  done
  echo "make_clips.sh: no AAC encoder (avenc_aac, voaacenc or fdkaacenc)" >&2
  return 1
}

# encode TARGET MUXER VIDEO_ENCODER AUDIO_ENCODER: the two branches through their encoders (each
# given as one string of elements) into MUXER, through a temporary name so a failed run leaves
# nothing behind.
encode() {
  local target=$1 muxer=$2 video_encoder=$3 audio_encoder=$4
  [[ -s $target ]] && return 0
  echo "generating $target" >&2
  # shellcheck disable=SC2086  # the encoder strings are element lists, split on purpose
  gst-launch-1.0 -q "$muxer" name=mux ! filesink location="$target.part" \
    compositor name=comp background=black sink_1::xpos=952 sink_1::ypos=300 \
    ! videoconvert ! timeoverlay "font-desc=Sans 60" ! $video_encoder ! mux. \
    videotestsrc num-buffers=300 pattern=smpte horizontal-speed=4 \
    ! video/x-raw,width=1920,height=1080,framerate=30/1 ! comp. \
    videotestsrc num-buffers=300 pattern=black \
    ! video/x-raw,width=16,height=300,framerate=30/1 ! comp. \
    "${audio[@]}" ! $audio_encoder ! mux.
  mv "$target.part" "$target"
}

aac=$(aac_encoder)
encode "$cache/bars-h264-i420-aac.mp4" mp4mux \
  "video/x-raw,format=I420 ! x264enc bitrate=8000 speed-preset=fast ! h264parse" "$aac ! aacparse"
encode "$cache/bars-mpeg4-mp3.avi" avimux \
  "avenc_mpeg4 bitrate=8000000" "lamemp3enc target=bitrate bitrate=192 ! mpegaudioparse"
