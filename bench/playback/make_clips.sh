#!/usr/bin/env bash
# Writes the playback benchmark's 30 s, 30 fps clips (900 frames) into CACHE_DIR unless they are
# already there:
#   bars-1080p-h264-aac.mp4   1920x1080 8-bit 4:2:0 x264 + AAC in MP4
#   bars-1080p-h264.mp4       the same picture, no sound
#   bars-720p-h264.mp4        1280x720, no sound
#   bars-2160p-h264.mp4       3840x2160, no sound
#   bars-720p-mpeg4-mp3.avi   1280x720 MPEG-4 part 2 + MP3 in AVI
# The picture, drawn at 1920x1080 and scaled to each clip's size: colour bars scrolling 8 pixels
# a frame to the left with a running clock, so every frame differs and the decoders do real work,
# and a fixed black strip 16 pixels wide at the centre (x 952..967, y 300..599) that the probe
# measures the scroll against (frame_index.h).
# Usage: make_clips.sh CACHE_DIR
set -euo pipefail
cache=${1:?usage: make_clips.sh CACHE_DIR}
mkdir -p "$cache"
frames=900

audio=(audiotestsrc num-buffers=$((frames / 3)) samplesperbuffer=4800 wave=sine freq=440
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

# encode TARGET WIDTH HEIGHT MUXER VIDEO_ENCODER [AUDIO_ENCODER]: the picture at WIDTHxHEIGHT
# through its encoder (and the tone through its own, when given; each one string of elements)
# into MUXER, through a temporary name so a failed run leaves nothing behind.
encode() {
  local target=$1 width=$2 height=$3 muxer=$4 video_encoder=$5 audio_encoder=${6:-}
  [[ -s $target ]] && return 0
  echo "generating $target" >&2
  local sound=()
  # shellcheck disable=SC2206  # the encoder string is an element list, split on purpose
  [[ -n $audio_encoder ]] && sound=("${audio[@]}" ! $audio_encoder ! mux.)
  # shellcheck disable=SC2086
  gst-launch-1.0 -q "$muxer" name=mux ! filesink location="$target.part" \
    compositor name=comp background=black sink_1::xpos=952 sink_1::ypos=300 \
    ! video/x-raw,width=1920,height=1080 ! videoconvert ! timeoverlay "font-desc=Sans 60" ! videoscale \
    ! video/x-raw,width="$width",height="$height",format=I420 ! $video_encoder ! queue ! mux. \
    videotestsrc num-buffers=$frames pattern=smpte horizontal-speed=8 \
    ! video/x-raw,width=1920,height=1080,framerate=30/1 ! comp. \
    videotestsrc num-buffers=$frames pattern=black \
    ! video/x-raw,width=16,height=300,framerate=30/1 ! comp. \
    "${sound[@]}"
  mv "$target.part" "$target"
}

h264() { echo "x264enc bitrate=$1 speed-preset=fast ! h264parse"; }

aac=$(aac_encoder)
encode "$cache/bars-1080p-h264-aac.mp4" 1920 1080 mp4mux "$(h264 8000)" "$aac ! aacparse"
encode "$cache/bars-1080p-h264.mp4" 1920 1080 mp4mux "$(h264 8000)"
encode "$cache/bars-720p-h264.mp4" 1280 720 mp4mux "$(h264 4000)"
encode "$cache/bars-2160p-h264.mp4" 3840 2160 mp4mux "$(h264 24000)"
encode "$cache/bars-720p-mpeg4-mp3.avi" 1280 720 avimux "avenc_mpeg4 bitrate=4000000" \
  "lamemp3enc target=bitrate bitrate=192 ! mpegaudioparse"
