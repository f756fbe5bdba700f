#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the start-up benchmark of the form, of a bare window and of a bare window with the form's
# fonts in turn, on the offscreen platform, and prints the median time to the first paint and
# the median peak memory of each.
#   bench/startup.sh build/bench/startup [runs]
set -euo pipefail
exe=$1
runs=${2:-15}
export QT_QPA_PLATFORM=offscreen
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for _ in $(seq "$runs"); do
  "$exe" form >>"$out" 2>/dev/null
  "$exe" bare >>"$out" 2>/dev/null
  "$exe" bare-fonts >>"$out" 2>/dev/null
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for which in form bare bare-fonts; do
  ms=$(awk -v w=$which '$1==w {print $2}' "$out" | median)
  kb=$(awk -v w=$which '$1==w {print $3}' "$out" | median)
  echo "$which: first paint ${ms} ms, peak ${kb} kB (median of $runs)"
done
