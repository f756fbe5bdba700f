#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program's output when the run is cut short: by SIGINT and by SIGTERM while a large
# schedule is still arriving through a fifo, and by a disk that fills up (a small tmpfs in a
# mount namespace of its own, where the test may make one). Each time the exit status says so,
# the old output stays byte for byte and no new file is left beside it. Also standard output on
# a full device, the common reasons in Chinese, and outputs that are no plain file. Under an
# emulator when one comes after the program; for the Windows build that is Wine, where SIGINT is
# Ctrl+C, there is no SIGTERM, and the reasons other than the common ones are Windows' own.
#   tests/schedule/program_files_test.sh <program> [emulator...]
set -uo pipefail
program=$1
shift
run=("$@" "$program")
windows=0
case $program in *.exe) windows=1 ;; esac
failed=0 passed=0
check() {  # check <what> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
# said <message> <frame and path> <reason>: the message, the same on both systems.
said() {
  [ "${1%$'\r'}" = "$2: $3" ]
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
header='luminaire,cross_section,length_m,load_w'
row='高压钠灯,2.5,100,1000'
printf 'the old results\r\n' >old.csv

# wait_for <what> <command...>: until the command succeeds, for at most a minute.
wait_for() {
  local what=$1; shift
  for _ in $(seq 1200); do
    "$@" && return 0
    sleep 0.05
  done
  echo "gave up waiting for $what"
  return 1
}
has_output() {  # has_output <folder>: a new file there holds some of the results
  [ -n "$(find "$1" -maxdepth 1 -name '.out.csv.*' -size +0 -print -quit)" ]
}

interrupted() {  # interrupted <signal> <expected status>
  local signal=$1 expected=$2 dir=$scratch/$1
  mkdir "$dir" && cp old.csv "$dir/out.csv" && mkfifo "$dir/in.csv" || return 1
  # A shell starts a background job with SIGINT ignored, and the program keeps it so.
  env --default-signal=INT,TERM "${run[@]}" "$dir/in.csv" -o "$dir/out.csv" 2>"$dir/err.txt" &
  local pid=$!
  # Held open here, so that the program waits for more once it has read every row.
  exec 3>"$dir/in.csv"
  { echo "$header"; yes "$row" | head -n 2000000; } >&3 2>/dev/null &
  local writer=$!
  wait_for "the new file of $signal's run" has_output "$dir"
  kill -s "$signal" "$pid"
  wait "$pid"
  local status=$?
  exec 3>&-
  wait "$writer"
  check "$signal: exit status $expected (got $status)" [ "$status" -eq "$expected" ]
  check "$signal: the old output kept" cmp -s "$dir/out.csv" old.csv
  check "$signal: no new file left" [ "$(ls -A "$dir" | tr '\n' ' ')" = "err.txt in.csv out.csv " ]
}
interrupted INT 130
[ "$windows" -eq 1 ] || interrupted TERM 143

{ echo "$header"; yes "$row" | head -n 5000; } >rows.csv
# Wine's server, outside the namespace, would write past the mount.
if [ "$windows" -eq 1 ]; then
  echo "skipped: a full disk under Wine"
elif unshare -m true 2>/dev/null; then
  mkdir full
  # shellcheck disable=SC2016
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs full || exit 99
    cp old.csv full/out.csv
    "$@" rows.csv -o full/out.csv 2>full-err.txt
    echo $? >full-status.txt
    cmp -s full/out.csv old.csv && echo kept >full-kept.txt
    ls -A full | tr "\n" " " >full-names.txt
  ' bash "${run[@]}"
  if [ "$?" -ne 99 ]; then
    check "a full disk: exit status 2 (got $(cat full-status.txt))" [ "$(cat full-status.txt)" = 2 ]
    check "a full disk: the output named with the reason: $(cat full-err.txt)" \
      said "$(cat full-err.txt)" "voltage-drop-schedule: 无法写入 full/out.csv" \
      "磁盘空间不足"
    check "a full disk: the old output kept" [ -f full-kept.txt ]
    check "a full disk: no new file left" [ "$(cat full-names.txt)" = "out.csv " ]
  else
    echo "skipped: no tmpfs may be mounted here"
  fi
else
  echo "skipped: no mount namespace may be made here"
fi

# The help text leaves its failure to the program's end, a schedule's rows to the writer.
printf '%s\n%s\n' "$header" "$row" >rows-small.csv
printf 'note\r\n' >no-header.csv
for args in --help rows-small.csv; do
  "${run[@]}" "$args" >/dev/full 2>full-stdout-err.txt
  status=$?
  check "$args to a full standard output: exit status 2 (got $status)" [ "$status" -eq 2 ]
  check "$args to a full standard output: the reason said once: $(cat full-stdout-err.txt)" \
    said "$(cat full-stdout-err.txt)" "voltage-drop-schedule: 无法写入 标准输出" \
    "磁盘空间不足"
done

# The reasons users meet most, in Chinese on both systems. A full device is written into (a copy
# of /dev/full where root may make one); a folder that may not be written to is so also for
# root as nobody.
mkdir reasons reasons/folder reasons/locked
cd reasons || exit 1
cp ../rows-small.csv rows.csv
full=/dev/full
if [ "$(id -u)" -eq 0 ]; then
  mknod full c 1 7
  full=full
fi
chmod 0555 locked
as=() locked=1
if [ "$windows" -eq 1 ]; then
  locked=0
elif [ "$(id -u)" -eq 0 ]; then
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 0711 "$scratch"
  "${as[@]}" test -x "$program" 2>/dev/null || locked=0
fi
[ "$locked" -eq 1 ] || echo "skipped: a folder that may not be written to"
while IFS='|' read -r what input output reason; do
  [ "$locked" -eq 0 ] && [ "$what" = "a locked folder" ] && continue
  if [ "$what" = "a locked folder" ]; then
    "${as[@]}" "${run[@]}" "$input" -o "$output" 2>err.txt
  else
    "${run[@]}" "$input" -o "$output" 2>err.txt
  fi
  status=$?
  said=$(tr -d '\r' <err.txt)
  check "$what: exit status 2 (got $status)" [ "$status" -eq 2 ]
  check "$what: $said" [ "$said" = "voltage-drop-schedule: $reason" ]
done <<EOF_CASES
a missing input|missing.csv|out.csv|无法读取 missing.csv: 没有这个文件或文件夹
a folder as the input|folder|out.csv|无法读取 folder: 这是一个文件夹
a missing folder|rows.csv|missing/out.csv|无法写入 missing/out.csv: 没有这个文件或文件夹
a file taken for a folder|rows.csv|rows.csv/out.csv|无法写入 rows.csv/out.csv: 没有这个文件或文件夹
a folder as the output|rows.csv|folder|无法写入 folder: 这是一个文件夹
a full device|rows.csv|$full|无法写入 $full: 磁盘空间不足
a locked folder|rows.csv|locked/out.csv|无法写入 locked/out.csv: 没有权限
EOF_CASES
check "no file left by a failure" [ "$(ls -A . folder locked | tr '\n' ' ')" = \
  ".: err.txt folder $([ "$full" = full ] && echo 'full ')locked rows.csv  folder:  locked: " ]
chmod 0700 "$scratch"
cd .. || exit 1

# Outputs that are no plain file are written into as they are: a fifo, a device (a copy of
# /dev/null, which only root may make, so that the machine's own stays whatever happens); NUL
# under Wine. Through a symbolic link the file at its end is replaced, and the link stays.
mkdir places
cd places || exit 1
"${run[@]}" ../rows-small.csv -o plain.csv 2>/dev/null
if [ "$windows" -eq 1 ]; then
  "${run[@]}" ../rows-small.csv -o NUL 2>nul-err.txt
  status=$?
  check "-o NUL: exit status 0 (got $status): $(cat nul-err.txt)" [ "$status" -eq 0 ]
  check "-o NUL: no file made" [ "$(ls -A | tr '\n' ' ')" = "nul-err.txt plain.csv " ]
else
  mkfifo fifo
  # Held open meanwhile, so that the reader ends also when the program never opens the fifo.
  exec 3<>fifo
  cat fifo >from-fifo.csv 3>&- &
  reader=$!
  "${run[@]}" ../rows-small.csv -o fifo 3>&- 2>/dev/null
  status=$?
  exec 3>&-
  wait "$reader"
  check "-o a fifo: exit status 0 (got $status)" [ "$status" -eq 0 ]
  check "-o a fifo: the results came through it" cmp -s from-fifo.csv plain.csv
  check "-o a fifo: still a fifo" [ -p fifo ]
  rm fifo from-fifo.csv

  if [ "$(id -u)" -eq 0 ]; then
    mknod null c 1 3
    "${run[@]}" ../rows-small.csv -o null 2>/dev/null
    status=$?
    check "-o a device: exit status 0 (got $status)" [ "$status" -eq 0 ]
    check "-o a device: still the device" \
      [ "$(stat -c %F,%t,%T null)" = "character special file,1,3" ]
    rm null
  else
    echo "skipped: a device, which only root may make"
  fi

  mkdir folder
  cp ../old.csv target.csv
  cp ../old.csv folder/target.csv
  ln -s target.csv link.csv
  ln -s folder/target.csv into-folder.csv
  ln -s link.csv chain.csv
  ln -s new.csv dangling.csv
  for link in link.csv into-folder.csv chain.csv dangling.csv; do
    target=$(readlink "$link")
    [ -L "$target" ] && target=$(readlink "$target")
    [ -e "$target" ] && cp ../old.csv "$target"
    "${run[@]}" ../no-header.csv -o "$link" >/dev/null 2>&1
    if [ "$link" = dangling.csv ]; then
      check "-o $link, no schedule: nothing made" [ ! -e "$target" ]
    else
      check "-o $link, no schedule: the old output kept" cmp -s "$target" ../old.csv
    fi
    "${run[@]}" ../rows-small.csv -o "$link" 2>/dev/null
    status=$?
    check "-o $link: exit status 0 (got $status)" [ "$status" -eq 0 ]
    check "-o $link: the file at its end replaced" cmp -s "$target" plain.csv
    check "-o $link: the link kept" [ -L "$link" ]
  done
  check "-o a link: no other file" [ "$(ls -A . folder | tr '\n' ' ')" = ".: chain.csv \
dangling.csv folder into-folder.csv link.csv new.csv plain.csv target.csv  folder: target.csv " ]
fi
cd .. || exit 1

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
