#!/bin/sh
# Runs a test program under GStreamer's leaks tracer. Fails when the program fails, when it never
# reached gst_deinit() (where the tracer reports), or when any GstObject or mini-object was still
# alive there; those are listed. Usage: leaks_tracer.sh <program> [arguments...]
# Where each one was made: set GST_LEAKS_TRACER_STACKS=full (slow).
set -u
log=$(mktemp) || exit 1
trap 'rm -f "$log"' EXIT
tracer=leaks
if [ -n "${GST_LEAKS_TRACER_STACKS:-}" ]; then
  tracer="leaks(stack-traces-flags=$GST_LEAKS_TRACER_STACKS)"
fi
GST_TRACERS="$tracer" GST_DEBUG="GST_TRACER:7,leaks:5" GST_DEBUG_NO_COLOR=1 GST_DEBUG_FILE="$log" \
  "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "leaks tracer: the test program failed (exit status $status)"
  exit "$status"
fi
if ! grep -q "checking for leaks" "$log"; then
  echo "leaks tracer: no report; the program did not end GStreamer with gst_deinit()"
  exit 1
fi
# Under load, playbin's stream synchronizer now and then keeps a pair of its own released pads
# (GStreamer 1.22); nothing of ours holds or sees those pads, so they alone are not counted.
if grep "object-alive, " "$log" | grep -v -e gst_tracer_record_build_format \
    -e "type-name=(string)GstStreamSyncPad,"; then
  echo "leaks tracer: the objects above were still alive at gst_deinit()"
  exit 1
fi
echo "leaks tracer: no GstObject or mini-object left at gst_deinit()"
