#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The schedule program against LibreOffice, headless with a profile of its own: LibreOffice reads
# the workbook that the program writes (every cell's text, the drops' colours, the header row
# frozen), and the program reads a workbook and a GBK CSV that LibreOffice wrote from
# schedule.csv. LibreOffice turns "2.50" into 2.5 and "4.0" into 4, so the echoed cells differ
# from the CSV's, never the results. Under Wine for the Windows program (the emulator comes after
# the program).
#   tests/office/office_test.sh <program> [emulator...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
shift
run=("$@" "$program")
export LC_ALL=C.UTF-8
failed=0 passed=0
check() {  # check <what> <command...>, with the command's outcome
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); false; fi
}
scratch=$(mktemp -d)
profile=$scratch/profile
leftovers() { pgrep -f -- "-env:UserInstallation=file://$profile" | tr '\n' ' '; }
trap 'pids=$(leftovers); [ -z "$pids" ] || kill -9 $pids; rm -rf "$scratch"' EXIT
cp "$here/schedule.csv" "$scratch/"
cd "$scratch"

# office <format> <folder> <arguments...>: one conversion into the folder, in two minutes at most.
office() {
  local format=$1 out=$2; shift 2
  timeout -k 10 120 soffice "-env:UserInstallation=file://$profile" --headless --norestore \
    --convert-to "$format" --outdir "$out" "$@" >office.log 2>&1
}
converted() {  # converted <file>: the last conversion wrote it, else what LibreOffice said
  [ -s "$1" ] || { tail -n 5 office.log | sed 's/^/  soffice: /'; false; }
}
same() {  # same <expected> <got> [encoding]: byte for byte, else the lines that differ
  cmp -s "$1" "$2" && return
  local encoding=${3:-UTF-8}
  diff <(iconv -c -f "$encoding" -t UTF-8 "$1") <(iconv -c -f "$encoding" -t UTF-8 "$2") |
    head -n 12
  false
}
schedule() {  # schedule <output> <arguments...>: standard output to the file, errors beside it
  local out=$1; shift
  "${run[@]}" "$@" >"$out" 2>"$out.err"
  status=$?
}
exited() {  # exited <status> <output>: the last run's status, else what the program said
  [ "$status" -eq "$1" ] || { head -n 5 "$2.err" | sed 's/^/  program: /'; false; }
}
not_utf8() { ! iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }
sheets() { /usr/bin/python3 "$here/sheets.py" "$@"; }
# Comma, double quote, UTF-8 (76) or GB 18030 (85), from line 1, numbers as in English (USA).
csv_in='Text - txt - csv (StarCalc):44,34,76,1,,1033'
csv_utf8='csv:Text - txt - csv (StarCalc):44,34,76'
csv_gbk='csv:Text - txt - csv (StarCalc):44,34,85'

schedule results.csv schedule.csv
check "exit status 1 for the schedule's row with an error (got $status)" exited 1 results.csv
schedule written.txt schedule.csv -o results.xlsx
check "-o results.xlsx: exit status 1 (got $status)" exited 1 written.txt
check "-o results.xlsx: a workbook" [ -s results.xlsx ]

office "$csv_utf8" back results.xlsx
if check "LibreOffice reads results.xlsx as CSV" converted back/results.csv; then
  check "LibreOffice reads every cell's text as the program's CSV has it" \
    sheets cells results.csv back/results.csv
fi
office fods back results.xlsx
if check "LibreOffice reads results.xlsx as flat ODS" converted back/results.fods; then
  check "the drops in green below the limit and red at or above it, nothing else coloured" \
    sheets colours back/results.fods results.csv
fi
check "LibreOffice opens results.xlsx without a question, the header row frozen" \
  timeout -k 10 180 /usr/bin/python3 "$here/sheets.py" opened results.xlsx "$profile"

office xlsx workbook --infilter="$csv_in" schedule.csv
if check "LibreOffice writes schedule.csv as a workbook" converted workbook/schedule.xlsx; then
  schedule from-workbook.csv workbook/schedule.xlsx
  check "LibreOffice's workbook: exit status 1 (got $status)" exited 1 from-workbook.csv
  check "LibreOffice's workbook: the expected output" \
    same "$here/schedule-workbook.expected.csv" from-workbook.csv
  check "LibreOffice's workbook: the results of the CSV" \
    sheets results results.csv from-workbook.csv
fi

office "$csv_gbk" gbk --infilter="$csv_in" schedule.csv
if check "LibreOffice exports schedule.csv in GBK" converted gbk/schedule.csv &&
  check "LibreOffice's export is GBK, not UTF-8" not_utf8 gbk/schedule.csv; then
  schedule from-gbk.csv gbk/schedule.csv
  check "LibreOffice's GBK CSV: exit status 1 (got $status)" exited 1 from-gbk.csv
  check "LibreOffice's GBK CSV: the expected output in GBK, byte for byte" \
    same "$here/schedule-gbk.expected.csv" from-gbk.csv GB18030
fi

check "no LibreOffice left running: $(leftovers)" [ -z "$(leftovers)" ]
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
