#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The schedule program's peak resident memory, by /usr/bin/time, on generated schedules of 10^5
# and 10^6 circuits (every luminaire and size, 5 to 500 m, 100 W to 20 kW), read from a file and
# written to another: streamed, the two peaks are the same.
#   bench/schedule_memory.sh build/schedule/console/voltage-drop-schedule
set -euo pipefail
exe=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for rows in 100000 1000000; do
  awk -v rows="$rows" 'BEGIN {
    split("高压钠灯 金属卤化物灯 气体放电灯 白炽灯、卤钨灯 一般单项插座 汞灯", lamps, " ")
    split("1.5 2.5 4.0 6.0 10 16 25 35 50 70 95 120 150", sizes, " ")
    srand(42)
    print "circuit,luminaire,cross_section,length_m,load_w"
    for (i = 0; i < rows; ++i) {
      printf "C%d,%s,%s,%d,%d\n", i, lamps[1 + int(rand() * 6)], sizes[1 + int(rand() * 13)],
        5 + int(rand() * 496), 100 + int(rand() * 19901)
    }
  }' >"$scratch/schedule.csv"
  /usr/bin/time -v "$exe" "$scratch/schedule.csv" -o "$scratch/out.csv" 2>"$scratch/log" || true
  peak=$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$scratch/log")
  seconds=$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/log")
  echo "$rows rows: peak $peak kB, $seconds elapsed, $(($(wc -l <"$scratch/out.csv") - 1)) rows out"
done
