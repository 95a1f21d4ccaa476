#!/usr/bin/env bash
# Installs what developing needs on top of setup.sh: clang and its fuzzing
# runtime, GoogleTest and Google Benchmark, libxmp (a second module player
# the tests check the song against), Xvfb and xdotool (the window tests), and
# the checks of what is installed and packaged: desktop-file-validate,
# appstreamcli, man, lintian, dpkg-shlibdeps and fakeroot; GNU time (the
# encoder's peak memory in capture_table.sh).
# Idempotent; VEXIL_SETUP_DRY_RUN=1 lists what it would install.
set -euo pipefail
source "$(dirname "$0")/setup_lib.sh"

bash "$(dirname "$0")/setup.sh"
install_missing "developer" \
  clang libclang-rt-14-dev \
  libgtest-dev libgmock-dev libbenchmark-dev libxmp-dev \
  xvfb xdotool \
  desktop-file-utils appstream man-db lintian dpkg-dev fakeroot file \
  time
