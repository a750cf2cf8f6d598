#!/usr/bin/env bash
# WAV files written by real programs (ffmpeg, sox, GStreamer) through vastik and back through dremlo: installs
# sox, ffmpeg and GStreamer's tools and wavenc when they are missing, then runs tests/real_files/run.py against
# the built programs.
#
#   tests/real_files/run.sh [BIN_DIR]     (default BIN_DIR: build/dev/bin)
set -euo pipefail

cd "$(dirname "$0")/../.."

source tests/lib.sh

missing=()
command -v sox >/dev/null || missing+=(sox)
command -v ffmpeg >/dev/null || missing+=(ffmpeg)
command -v gst-launch-1.0 >/dev/null || missing+=(gstreamer1.0-tools)
{ command -v gst-inspect-1.0 >/dev/null && gst-inspect-1.0 wavenc >/dev/null 2>&1; } || missing+=(gstreamer1.0-plugins-good)
command -v python3 >/dev/null || missing+=(python3)
install_missing --no-install-recommends "${missing[@]}"

exec python3 tests/real_files/run.py "${1:-build/dev/bin}"
