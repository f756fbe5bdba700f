#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program started as from the desktop, under Wine on an X display. `wine start
# /wait` gives it a console of its own, as Explorer does for a file dropped onto it or sent to
# it: the results are written beside the schedule, a second drop adds a number, and a message
# box (found on the display by its title, read and closed by desktop_driver.exe) tells the
# summary and the result's path, or the failure with nothing written. --choose, the Start menu's
# entry, opens the file dialog first. From a command prompt, whose console the program shares,
# the results go to standard output as before.
#   tests/schedule/desktop_test.sh <tests/schedule> <voltage-drop-schedule.exe>
#                                  <desktop_driver.exe> <wine>   WINEPREFIX, DISPLAY from outside
set -uo pipefail
here=$1 program=$2 driver=$3 wine=$4
: "${WINEPREFIX:?a throw-away prefix is needed}" "${DISPLAY:?an X display is needed}"
title=电压降批量计算 dialog=选择配电回路表
failed=0 passed=0
check() {  # check <what> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
scratch=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
pid=
folder="$scratch/设计 图纸"
mkdir "$folder"
cp "$here/small.csv" "$folder/配电回路表.csv"
printf '\x89PNG\r\n\x1a\n' >"$folder/图片.csv"
windows() { winepath -w "$1" 2>/dev/null; }
input=$(windows "$folder/配电回路表.csv")
"$wine" "$program" "$input" -o "$(windows "$scratch/expected.csv")" 2>/dev/null
"$wine" "$program" "$input" -o "$(windows "$folder/回路表.xlsx")" 2>/dev/null
listing() { (cd "$folder" && ls | tr '\n' '|'); }
before=$(listing)

# started <arguments...>: the program with a console of its own.
started() {
  "$wine" start /wait /unix "$program" "$@" >/dev/null 2>&1 &
  pid=$!
}
# told <what>: waits for the message box on the display, reads its text into $told, closes
# it, and waits for the program's end, its exit status in $status.
told() {
  local what=$1 window='' _
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q 'Map State: IsViewable' &&
      break
    window=
    sleep 0.2
  done
  check "$what: a message box titled $title on the display" test -n "$window"
  told=$("$wine" "$driver" message "$title" 2>/dev/null | tr -d '\r')
  wait "$pid"
  status=$?
  pid=
}
# computed <what> <result's name> <exit status>: the box's summary names the result, which holds
# what -o would have written.
computed() {
  local what=$1 name=$2 expected=$3
  check "$what: the circuits counted: $told" [ "$(head -n 1 <<<"$told")" = "共 4 个回路" ]
  check "$what: the rows with errors counted" grep -qx '有错误的行: 1 行' <<<"$told"
  check "$what: the result's path: $(tail -n 1 <<<"$told")" \
    [ "$(tail -n 1 <<<"$told")" = "$(windows "$folder/$name")" ]
  check "$what: exit status $expected (got $status)" [ "$status" -eq "$expected" ]
}

started "$input"
told "a dropped CSV"
computed "a dropped CSV" "配电回路表-电压降.csv" 1
check "a dropped CSV: the results beside it, as -o writes them" \
  cmp -s "$folder/配电回路表-电压降.csv" "$scratch/expected.csv"

started "$input"
told "dropped again"
computed "dropped again" "配电回路表-电压降 (2).csv" 1
check "dropped again: the first results kept" \
  cmp -s "$folder/配电回路表-电压降.csv" "$scratch/expected.csv"
check "dropped again: the new ones numbered" \
  cmp -s "$folder/配电回路表-电压降 (2).csv" "$scratch/expected.csv"

started "$(windows "$folder/回路表.xlsx")"
told "a dropped workbook"
computed "a dropped workbook" "回路表-电压降.xlsx" 1
check "a dropped workbook: a workbook beside it" \
  [ "$(head -c 4 "$folder/回路表-电压降.xlsx" | od -An -c | tr -d ' ')" = 'PK003004' ]

before=$(listing)
started "$(windows "$folder/图片.csv")"
told "a picture"
check "a picture: the failure told: $told" \
  [ "$(head -n 1 <<<"$told")" = "未能计算，没有写入结果:" ] && [ -n "$(tail -n +2 <<<"$told")" ]
check "a picture: exit status 2 (got $status)" [ "$status" -eq 2 ]
check "a picture: nothing written" [ "$(listing)" = "$before" ]

started --choose
check "the Start menu's entry: its file dialog" \
  "$wine" "$driver" choose "$dialog" "$input" 2>/dev/null
told "chosen in the dialog"
computed "chosen in the dialog" "配电回路表-电压降 (3).csv" 1

before=$(listing)
started --choose
check "the dialog cancelled" "$wine" "$driver" cancel "$dialog" 2>/dev/null
wait "$pid"
status=$?
pid=
check "the dialog cancelled: exit status 0 (got $status)" [ "$status" -eq 0 ]
check "the dialog cancelled: nothing written" [ "$(listing)" = "$before" ]

# A pseudo-terminal gives cmd.exe a console, which the program then shares. No blank in the
# paths: cmd.exe takes the quotes of its command line apart.
cp "$here/small.csv" "$scratch/回路表.csv"
# Wine's console echoes the output to the terminal between its escape sequences, in lines of 80
# columns and the Chinese in its own code page: the ASCII, joined again, is what can be read
# back.
out=$(timeout 120 script -qec "'$wine' cmd /c '$(windows "$program")' '$(windows "$scratch/回路表.csv")'" \
  /dev/null </dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r\n')
check "from a command prompt: the results on standard output" \
  grep -qF '3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,143,85,856,513,' <<<"$out"
check "from a command prompt: nothing written beside" \
  [ -z "$(find "$scratch" -maxdepth 1 -name '*电压降*')" ]
check "from a command prompt: no message box" \
  bash -c '[ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ]' _ "$title"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
