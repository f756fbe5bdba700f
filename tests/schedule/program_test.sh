#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed form of the schedule program on a small file: its output and standard error
# byte for byte, to standard output and to a file; the same file under a comma locale with ';'
# between fields; the file in GBK, as Chinese Excel saves it, coming back in GBK; one circuit by
# options; the exit status of each, and an old output kept when the input is no schedule; an
# output named as a spreadsheet the program cannot write, refused before anything is read; the
# calculation book alone. Under Wine for the Windows build (the emulator comes after the
# program).
#   tests/schedule/program_test.sh <this folder> <program> [emulator...]
set -uo pipefail
here=$1 program=$2
shift 2
run=("$@" "$program")
failed=0 passed=0
check() {  # check <what> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine passes the folder as a Windows path; the program is given names relative to it.
cp "$here"/small.csv "$here"/small-semicolon.csv "$scratch/"
cd "$scratch"
LC_ALL=C sed 's/$/\r/' small.csv | iconv -f UTF-8 -t GBK >small-gbk.csv
printf 'note\r\n' >no-header.csv
native() {  # the program's text with CRLF ends as the platform's console gives them
  tr -d '\r'
}

LC_ALL=C.UTF-8 "${run[@]}" small.csv >out.csv 2>err.txt
status=$?
check "exit status 1 for a row with an error (got $status)" [ "$status" -eq 1 ]
check "the schedule's output" cmp -s out.csv "$here/small.expected.csv"
said=$(native <err.txt)
check "the unused column and the row's error on standard error, and nothing more: $said" \
  [ "$said" = $'列 \'note\' 未用于计算，原样输出\n第 4 行: 线路长度未知！线路长度以整米计，\'12.5\' 不是整数' ]

LC_ALL=C.UTF-8 "${run[@]}" small.csv -o written.csv 2>/dev/null
check "-o writes the same after a byte-order mark" \
  cmp -s written.csv <(printf '\xEF\xBB\xBF'; cat "$here/small.expected.csv")
cp written.csv before.csv
LC_ALL=C.UTF-8 "${run[@]}" no-header.csv -o written.csv >out.csv 2>/dev/null
status=$?
check "exit status 2 for a file with no header (got $status)" [ "$status" -eq 2 ]
check "nothing written for it" [ ! -s out.csv ]
check "the old output kept" cmp -s written.csv before.csv
check "-o leaves no other file" [ "$(ls -A | sort | tr '\n' ' ')" = "before.csv err.txt \
no-header.csv out.csv small-gbk.csv small-semicolon.csv small.csv written.csv " ]

LC_ALL=C.UTF-8 "${run[@]}" small-gbk.csv -o gbk.csv 2>/dev/null
check "GBK in, GBK out" cmp -s gbk.csv "$here/small-gbk.expected.csv"

LC_ALL=de_DE.UTF-8 "${run[@]}" small-semicolon.csv >comma.csv 2>/dev/null
check "a comma locale: ';' found, its decimal symbol read and written" \
  cmp -s comma.csv "$here/small-comma.expected.csv"

one=$(LC_ALL=C.UTF-8 "${run[@]}" --luminaire 高压钠灯 --cross-section 2.5 --length 100 \
  --load 1000 | native)
check "one circuit: $one" [ "$one" = "$(printf '%s\n' \
  cu_1ph,al_1ph,cu_3ph,al_3ph,cu_1ph_verdict,al_1ph_verdict,cu_3ph_verdict,al_3ph_verdict,cu_min_size_1ph,al_min_size_1ph,cu_min_size_3ph,al_min_size_3ph,cu_max_length_1ph,al_max_length_1ph,cu_max_length_3ph,al_max_length_3ph,error \
  3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,143,85,856,513,)" ]

"${run[@]}" --no-such-option >/dev/null 2>&1
status=$?
check "exit status 2 for a bad option (got $status)" [ "$status" -eq 2 ]
# Refused before the input is read: the missing input would be named otherwise.
for name in 结果.xls 结果.XLS out.xlsm out.xlsb out.ods out.fods out.et out.ett out.Numbers; do
  "${run[@]}" missing.csv -o "$name" >out.csv 2>err.txt
  status=$?
  said=$(native <err.txt)
  check "-o $name: exit status 2 (got $status)" [ "$status" -eq 2 ]
  check "-o $name: refused, with what can be written: $said" [ "$said" = "voltage-drop-schedule: \
无法写成 .${name#*.} 格式：结果可以写成 .xlsx 工作簿或 CSV 文本（.csv、.txt 或其他名字）
请试试 'voltage-drop-schedule --help'。" ]
  check "-o $name: nothing written" test ! -e "$name" -a ! -s out.csv
done
for name in out.xlsx.csv out.txt out.xlsx; do
  LC_ALL=C.UTF-8 "${run[@]}" small.csv -o "$name" 2>/dev/null
  status=$?
  check "-o $name: written (exit status $status)" test "$status" -eq 1 -a -s "$name"
done
check "-o *.xlsx: a workbook" [ "$(head -c 2 out.xlsx)" = PK ]
check "-o *.xlsx.csv: CSV" cmp -s out.xlsx.csv written.csv

"${run[@]}" small.csv -o small.csv >/dev/null 2>&1
status=$?
check "exit status 2 for writing over the input (got $status)" [ "$status" -eq 2 ]
check "the input untouched" cmp -s small.csv "$here/small.csv"

LC_ALL=C.UTF-8 "${run[@]}" small.csv --book 计算书.html --project 某工程 >out.csv 2>/dev/null
status=$?
check "--book: exit status 1 for the row with an error (got $status)" [ "$status" -eq 1 ]
check "--book alone writes no results" [ ! -s out.csv ]
check "--book: a document that names the project" \
  grep -q '^<title>某工程 电压降计算书</title>' 计算书.html
check "--book: a sheet for each of the four circuits" \
  [ "$(grep -o '<section class="vd-sheet"' 计算书.html | wc -l)" -eq 4 ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
