#!/usr/bin/env bash
# Installs the Debian packages that building and playing the show need: the
# compiler and CMake, the libraries the show and its asset tool link, and
# ffmpeg for -record (and for play.sh without a display). What only developing needs (the tests, the
# benchmarks, the fuzzers, the packaging checks) is in setup_dev.sh.
# Idempotent: only what is missing is installed. Uses sudo when not root.
# VEXIL_SETUP_DRY_RUN=1 lists what it would install and installs nothing.
set -euo pipefail
source "$(dirname "$0")/setup_lib.sh"

install_missing "build and play" \
  build-essential cmake pkg-config git \
  libsdl2-dev libx11-dev libopenmpt-dev libpng-dev libgif-dev \
  ffmpeg
