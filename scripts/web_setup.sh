#!/usr/bin/env bash
# Installs what the web page's build and its browser test need, beyond scripts/setup.sh:
# Debian's emscripten and chromium, node and npm when the machine has none, and the page's npm
# packages (chiptune3, puppeteer-core) into web/node_modules. Idempotent. Uses sudo when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(emscripten chromium)
# A node from elsewhere brings its own npm, which Debian's npm package would conflict with.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "web_setup: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f web/node_modules/chiptune3/libopenmpt.worklet.js ] || [ ! -d web/node_modules/puppeteer-core ]; then
  echo "web_setup: npm install in web/" >&2
  # puppeteer-core drives the machine's own chromium: it downloads no browser.
  (cd web && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
