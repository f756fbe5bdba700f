#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Resident memory of the real window and of three plain QLineEdits after 100 and after 10,000
# edit-and-calculate cycles, on the offscreen platform, with the peak that /usr/bin/time reports.
#   bench/typing_memory.sh build/bench/typing_memory [cycles]
set -euo pipefail
exe=$1
cycles=${2:-10000}
export QT_QPA_PLATFORM=offscreen
for which in form bare; do
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  /usr/bin/time -v "$exe" "$which" "$cycles" 2>"$log" | {
    read -r _ _ first
    read -r _ _ last
    echo "$which: ${first} kB after 100 cycles, ${last} kB after $cycles: $((last - first)) kB more"
  }
  sed -n 's/^\tMaximum resident set size (kbytes): /  peak (kB): /p' "$log"
  rm -f "$log"
done
