# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the scripts: the Debian packages the project needs, installed only when missing.
vd_packages=(
  cmake ninja-build g++ libgtest-dev libbenchmark-dev locales
  qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev pkgconf
  fonts-arphic-uming fonts-arphic-ukai fonts-dejavu-core
  xvfb xauth x11-utils x11-xserver-utils xdotool openbox time
  desktop-file-utils appstream dpkg-dev man-db
  zlib1g-dev librapidxml-dev
)
# The browser version: Emscripten (with its Node), the icons drawn from the scalable one, the zip,
# and Chromium for its tests (npm comes with Node, or from Debian where there is no Node).
vd_web_packages=(cmake ninja-build emscripten librsvg2-bin zip python3 chromium fonts-arphic-uming
  fonts-arphic-ukai fonts-dejavu-core)

# The main window's title, by which the scripts and tests find it on a display.
vd_main_title=$(<"$(dirname "${BASH_SOURCE[0]}")/../ui/form1_caption.txt")

vd_install_packages() {
  local missing=()
  for p in "${vd_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null
  fi
}

vd_ensure_locale() {
  local name=$1
  if ! locale -a 2>/dev/null | grep -qix "${name/UTF-8/utf8}"; then
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null ||
      echo "$name UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
  fi
}

# vd_wait_for_window <title>: prints the id of the X window with exactly that title once it is
# mapped, or fails after about thirty seconds (a loaded machine starts a program slowly).
vd_wait_for_window() {
  local title=$1 id
  for _ in $(seq 300); do
    id=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && {
      echo "$id"
      return 0
    }
    sleep 0.1
  done
  echo "no window titled $title" >&2
  return 1
}
