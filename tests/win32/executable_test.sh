#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packaged program under Wine: its window is found on the X display by its caption and its
# X window, which with Wine's own frame (Managed=N, Decorated=N) is the outer rectangle, stands
# at 192, 114 with 645 x 449.
#   executable_test.sh <wine> <voltage-drop.exe>      WINEPREFIX and DISPLAY from the environment
set -uo pipefail
wine=$1 exe=$2
caption="穿管的铜、铝芯导线电压损失计算"
: "${WINEPREFIX:?a throw-away prefix is needed}" "${DISPLAY:?an X display is needed}"

x11='HKCU\Software\Wine\X11 Driver'
"$wine" reg add "$x11" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
"$wine" reg add "$x11" /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1

"$wine" "$exe" >/dev/null 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null; wait "$program" 2>/dev/null' EXIT

window=
for _ in $(seq 300); do
  window=$(xdotool search --name "^${caption}\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' && break
  window=
  kill -0 "$program" 2>/dev/null || { echo "the program ended before showing its window"; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no window captioned $caption"; exit 1; }

info=$(xwininfo -id "$window")
field() { sed -n "s/^ *$1: *//p" <<<"$info"; }
got="$(field 'Absolute upper-left X'),$(field 'Absolute upper-left Y') $(field Width)x$(field Height)"
echo "window $window at $got"
[ "$got" = "192,114 645x449" ] || { echo "expected 192,114 645x449"; exit 1; }

# Closing the window ends the program.
xdotool key --window "$window" alt+F4 2>/dev/null || true
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || exit 0
  sleep 0.1
done
echo "the program did not end when its window was closed"
exit 1
