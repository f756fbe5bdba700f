#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the real program on a virtual X display, waits for its window by title and checks where
# it stands and how large its client area is (there is no window manager, so no frame), that it
# carries its 32 x 32 icon, and that its WM_CLASS is the one its desktop entry names, by which a
# taskbar groups the window under the entry's icon.
set -euo pipefail
lib=$(realpath "$(dirname "$0")/../../scripts/lib.sh")
exe=$1
desktop=$2
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
title=$(source "$lib" && echo "$vd_main_title")
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing"; exit 1; }

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  source "$4"
  "$1" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  id=$(vd_wait_for_window "$2") || exit 1
  info=$(xwininfo -id "$id")
  x=$(awk "/Absolute upper-left X/ {print \$4}" <<<"$info")
  y=$(awk "/Absolute upper-left Y/ {print \$4}" <<<"$info")
  w=$(awk "/Width:/ {print \$2}" <<<"$info")
  h=$(awk "/Height:/ {print \$2}" <<<"$info")
  echo "window $id at $x,$y size ${w}x$h"
  [ "$x,$y,$w,$h" = "192,114,645,449" ] || { echo "expected 192,114 645x449"; exit 1; }
  xprop -id "$id" _NET_WM_ICON | grep -q "Icon (32 x 32)" || { echo "no 32 x 32 icon"; exit 1; }
  class=$(xprop -id "$id" WM_CLASS)
  echo "$class"
  [ "$class" = "WM_CLASS(STRING) = \"$3\", \"$3\"" ] || { echo "expected WM_CLASS $3"; exit 1; }
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "1 passed, 0 failed"
' _ "$exe" "$title" "$wm_class" "$lib"
