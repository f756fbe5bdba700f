#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The schedule program against LibreOffice, headless with a profile of its own: LibreOffice reads
# the workbooks that the program writes (every cell's text, a number cell's number, the drops'
# colours, the merges, the header row frozen), and the program reads a workbook and a GBK CSV that
# LibreOffice wrote from schedule.csv, the workbook LibreOffice writes of office.fods (a title
# above the header, a luminaire merged down, the limit in percent) and openpyxl's workbooks of
# schedule.csv (books.py). LibreOffice turns "2.50" into 2.5 and "4.0" into 4, so the echoed cells
# differ from the CSV's, never the results. Under Wine for the Windows program (the emulator comes
# after the program).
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
cp "$here/schedule.csv" "$here/office.fods" "$scratch/"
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
books() { /usr/bin/python3 "$here/books.py" "$@"; }
# Comma, double quote, UTF-8 (76) or GB 18030 (85), from line 1, numbers as in English (USA).
csv_in='Text - txt - csv (StarCalc):44,34,76,1,,1033'
csv_utf8='csv:Text - txt - csv (StarCalc):44,34,76'
csv_gbk='csv:Text - txt - csv (StarCalc):44,34,85'

schedule results.csv schedule.csv
check "exit status 1 for the schedule's row with an error (got $status)" exited 1 results.csv
schedule written.txt schedule.csv -o results.xlsx
check "-o results.xlsx: exit status 1 (got $status)" exited 1 written.txt
check "-o results.xlsx: a workbook" [ -s results.xlsx ]

# Each workbook that the program wrote, with the program's CSV of the same input and which of its
# columns are numbers where they show one: only the results, where the input was a CSV.
outputs=(results) csvs=(results.csv) numbers=(results)
office xlsx office office.fods
if check "LibreOffice writes office.fods as a workbook" converted office/office.xlsx; then
  schedule office.csv office/office.xlsx
  check "office.fods: exit status 0 (got $status)" exited 0 office.csv
  check "office.fods: the expected output, each circuit with its luminaire and limit" \
    same "$here/office.expected.csv" office.csv
  schedule written.txt office/office.xlsx -o office-results.xlsx
  check "office.fods -o office-results.xlsx: exit status 0 (got $status)" exited 0 written.txt &&
    outputs+=(office-results) csvs+=(office.csv) numbers+=(all)
fi
books pandas schedule.csv pandas.xlsx && books percent schedule.csv percent.xlsx
check "openpyxl writes the workbooks of schedule.csv" test -s pandas.xlsx -a -s percent.xlsx
schedule pandas.csv pandas.xlsx
check "pandas' workbook: exit status 1 (got $status)" exited 1 pandas.csv
check "pandas' workbook: the output of LibreOffice's" \
  same "$here/schedule-workbook.expected.csv" pandas.csv
schedule percent.csv percent.xlsx
check "the workbook with the limit in percent: exit status 1 (got $status)" exited 1 percent.csv
check "the workbook with the limit in percent: the expected output" \
  same "$here/schedule-percent.expected.csv" percent.csv
check "the workbook with the limit in percent: the results of the limits as numbers" \
  sheets results "$here/schedule-workbook.expected.csv" percent.csv
for name in pandas percent; do
  schedule written.txt $name.xlsx -o $name-results.xlsx
  check "$name.xlsx -o $name-results.xlsx: exit status 1 (got $status)" exited 1 written.txt &&
    outputs+=("$name-results") csvs+=("$name.csv") numbers+=(all)
done

office "$csv_utf8" back "${outputs[@]/%/.xlsx}"
for i in "${!outputs[@]}"; do
  book=${outputs[i]}
  if check "LibreOffice reads $book.xlsx as CSV" converted "back/$book.csv"; then
    check "$book.xlsx: LibreOffice reads every cell's text as the program's CSV has it" \
      sheets cells "${csvs[i]}" "back/$book.csv"
  fi
done
office fods back "${outputs[@]/%/.xlsx}"
for i in "${!outputs[@]}"; do
  book=${outputs[i]}
  if check "LibreOffice reads $book.xlsx as flat ODS" converted "back/$book.fods"; then
    check "$book.xlsx: the drops green below the limit and red at or above it, no other cell" \
      sheets colours "back/$book.fods" "${csvs[i]}"
    check "$book.xlsx: a cell that shows a number holds it, any other cell a text" \
      sheets numbers "back/$book.fods" "${csvs[i]}" "${numbers[i]}"
  fi
done
if [ -s back/office-results.fods ]; then
  check "office-results.xlsx: the merges of office.fods" \
    sheets merges office.fods back/office-results.fods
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
