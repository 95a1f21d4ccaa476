# What the two set-up scripts share; sourced, not run.
# install_missing LABEL PACKAGE...: installs with apt-get what is not yet
# installed (sudo when not root). With VEXIL_SETUP_DRY_RUN=1 it only lists
# the set and what of it this machine lacks, and installs nothing; with
# VEXIL_SETUP_DRY_RUN=fresh it lists what apt-get would install for the set
# on a machine with no package installed at all (a simulation against an
# empty package status).
install_missing() {
  local label="$1" p
  shift
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ "${VEXIL_SETUP_DRY_RUN:-0}" = fresh ]; then
    echo "setup (dry run on a machine with nothing installed): the $label set would install:" >&2
    apt-get -s -o Dir::State::status=/dev/null install --no-install-recommends "$@" 2>/dev/null |
      awk '/^Inst / {print "  " $2}' >&2
    return 0
  fi
  if [ "${VEXIL_SETUP_DRY_RUN:-0}" = 1 ]; then
    echo "setup (dry run): the $label set: $*" >&2
    echo "setup (dry run): would install: ${missing[*]:-nothing, all are installed}" >&2
    return 0
  fi
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "setup: installing the $label set: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
