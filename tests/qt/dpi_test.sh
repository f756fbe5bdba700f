#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# At each screen resolution (Xft.dpi set with xrdb, as desktops set it) on a virtual X display
# without a window manager: the real program's window keeps its place and size, and the window's
# controls stand where the layout's scaling puts them (dpi_test, on the same display).
set -euo pipefail
exe=$1
dpi_test=$2
# Qt's D-Bus use on X11 leaves one allocation of libdbus behind at exit.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

for dpi in 72 120 144; do
  # -noreset: the server would forget the resources when xrdb, its only client, disconnects.
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    set -euo pipefail
    source "$4"
    echo "Xft.dpi: $1" | xrdb -nocpp -merge
    "$2" & pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    id=$(vd_wait_for_window "$vd_main_title")
    read -r x y w h < <(vd_client_rect "$id")
    echo "$1 dpi: window $id at $x,$y size ${w}x$h"
    [ "$x,$y,$w,$h" = "192,114,645,449" ] || { echo "expected 192,114 645x449"; exit 1; }
    kill "$pid"; wait "$pid" 2>/dev/null || true
    QT_QPA_PLATFORM=xcb VD_DPI=$1 "$3" -silent
  ' _ "$dpi" "$exe" "$dpi_test" "$(dirname "$0")/x11_test_lib.sh"
done
echo "dpi checks passed"
