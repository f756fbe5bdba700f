#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a window manager (openbox on a virtual X display), at 96 and 120 dpi:
# the window's outer rectangle, frame and title bar included, is 645 x 449 at 192, 114; the
# information box that the calculate button gives right after start is centred with its frame.
set -euo pipefail
exe=$1
lib="$(dirname "$0")/x11_test_lib.sh"

for dpi in 96 120; do
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    set -euo pipefail
    source "$3"
    echo "Xft.dpi: $1" | xrdb -nocpp -merge
    vd_start_openbox
    "$2" & pid=$!
    trap "kill $pid 2>/dev/null || true" EXIT
    id=$(vd_wait_for_window "$vd_main_title")
    read -r x y w h < <(vd_outer_rect "$id")
    echo "$1 dpi: window $id, outer $x,$y size ${w}x$h"
    [ "$x,$y,$w,$h" = "192,114,645,449" ] || { echo "expected outer 192,114 645x449"; exit 1; }

    # The calculate button, nothing chosen yet: at 96 dpi clicked at its place in the client
    # area; at 120 dpi, where it has scaled past the client area, reached by Tab from ComboBox1.
    if [ "$1" = 96 ]; then
      xdotool mousemove --window "$id" 570 356 click 1
    else
      xdotool windowactivate --sync "$id" key --delay 50 Tab Tab Tab Tab Tab Tab space
    fi
    box=$(vd_wait_for_window Information)
    read -r x y w h < <(vd_outer_rect "$box")
    echo "$1 dpi: information box $box, outer $x,$y size ${w}x$h"
    # Twice the centre, so that an odd size needs no rounding: the screen is 1024 x 768.
    dx=$((2 * x + w - 1024)); dy=$((2 * y + h - 768))
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || { echo "not centred: off by $dx/2, $dy/2"; exit 1; }
    xdotool windowactivate --sync "$box" key Return
    for _ in $(seq 50); do xdotool search --name "^Information\$" >/dev/null 2>&1 || break; sleep 0.1; done
    ! xdotool search --name "^Information\$" >/dev/null 2>&1 || { echo "box still open"; exit 1; }
    kill "$pid"; wait "$pid" 2>/dev/null || true
  ' _ "$dpi" "$exe" "$lib"
done
echo "window manager checks passed"
