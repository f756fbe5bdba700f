#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# From the start of a program to its window mapped on an X display, and the resident memory of
# the process that owns the window once it stands, as the median of several runs. Run it on the
# same display for the Linux build and the Windows build under Wine, in one go:
#   xvfb-run -a bench/window_startup.sh [runs] -- build/voltage-drop -- wine build-windows/voltage-drop.exe
# (WINEPREFIX should name a prefix made beforehand, so that its creation is not timed.)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
runs=5
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
title=$vd_main_title
now_ms() { date +%s%3N; }

measure() {  # measure <command...>: prints "<ms to the mapped window> <resident kB>"
  local start pid win owner kb
  start=$(now_ms)
  "$@" >/dev/null 2>&1 & pid=$!
  win=$(vd_wait_for_window "$title") || { kill "$pid" 2>/dev/null; return 1; }
  local mapped=$(($(now_ms) - start))
  sleep 1  # the window is idle by now
  owner=$(xprop -id "$win" _NET_WM_PID | awk '{print $3}')
  kb=$(awk '/^VmRSS:/ {print $2}' "/proc/${owner:-$pid}/status" 2>/dev/null || echo "?")
  kill "$pid" 2>/dev/null || true
  [ -z "${owner:-}" ] || kill "$owner" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$mapped $kb"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

while [ $# -gt 0 ]; do
  [ "$1" = "--" ] && shift
  command=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do command+=("$1"); shift; done
  [ ${#command[@]} -gt 0 ] || continue
  results=$(for _ in $(seq "$runs"); do measure "${command[@]}"; done)
  ms=$(awk '{print $1}' <<<"$results" | median)
  kb=$(awk '{print $2}' <<<"$results" | median)
  echo "${command[*]}: window mapped after ${ms} ms, resident ${kb} kB (median of $runs)"
done
