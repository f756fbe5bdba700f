# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# What the end-to-end checks on an X display share, beside scripts/lib.sh's wait for a window by
# its title: a window's client and outer rectangles, and starting a window manager.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# vd_client_rect <id>: "x y width height" of the client area on the screen.
vd_client_rect() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# vd_outer_rect <id>: "x y width height" with the frame that the window manager reports, once it
# reports one.
vd_outer_rect() {
  local extents
  for _ in $(seq 50); do
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
    [ -n "$extents" ] && break
    sleep 0.1
  done
  [ -n "$extents" ] || { echo "no _NET_FRAME_EXTENTS on $1" >&2; return 1; }
  read -r left right top bottom <<<"$extents"
  read -r x y w h < <(vd_client_rect "$1")
  echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# vd_start_openbox: starts openbox in the background and waits until it manages the screen.
vd_start_openbox() {
  openbox --sm-disable >/dev/null 2>&1 &
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}
