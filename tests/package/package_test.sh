#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: its file list holds the program, the desktop entry, both
# icons under the entry's icon name and the AppStream metadata, and the schedule program with its
# manual page; unpacked into a scratch root, its own copy of the program starts and opens the
# window, which is then closed, and the schedule program, which links no GUI library, computes a
# circuit. lintian finds no error or warning in it, nor, at its most pedantic, any missing
# hardening; both programs' ELF headers show them position-independent, with full RELRO and the
# stack protector.
set -euo pipefail
lib=$(realpath "$(dirname "$0")/../../scripts/lib.sh")
deb=$(realpath "$1")
title="穿管的铜、铝芯导线电压损失计算"
failed=0 passed=0
check() {  # check <what> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}

files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
entry=$(grep -E '^/usr/share/applications/[^/]+\.desktop$' <<<"$files" || true)
check "one desktop entry in /usr/share/applications" [ "$(grep -c . <<<"$entry")" -eq 1 ]
id=$(basename "$entry" .desktop)
for f in /usr/share/icons/hicolor/32x32/apps/$id.png /usr/share/icons/hicolor/scalable/apps/$id.svg \
  /usr/share/metainfo/$id.metainfo.xml; do
  check "$f in the package" grep -qx "$f" <<<"$files"
done

lintian_status=0
tags=$(lintian --pedantic -I --fail-on error,warning "$deb") || lintian_status=$?
[ -z "$tags" ] || echo "$tags"
check "lintian finds no error or warning" [ "$lintian_status" -eq 0 ]
# The schedule program reads and writes its files by descriptor, into buffers whose sizes are
# known only at run time, and makes no other call that glibc can guard: nothing to fortify.
check "lintian finds no missing hardening" [ -z "$(grep hardening- <<<"$tags" |
  grep -vx 'I: voltage-drop: hardening-no-fortify-functions \[usr/bin/voltage-drop-schedule\]')" ]

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
exec_name=$(sed -n 's/^Exec=//p' "$root$entry")
icon_name=$(sed -n 's/^Icon=//p' "$root$entry")
check "the entry's Exec=$exec_name is /usr/bin/$exec_name" test -x "$root/usr/bin/$exec_name"
check "the entry's Icon=$icon_name is the icons' name $id" [ "$icon_name" = "$id" ]

schedule=/usr/bin/voltage-drop-schedule
check "$schedule in the package" grep -qx "$schedule" <<<"$files"
check "its manual page in the package" \
  grep -qx /usr/share/man/man1/voltage-drop-schedule.1.gz <<<"$files"
for program in "$root/usr/bin/$exec_name" "$root$schedule"; do
  name=$(basename "$program")
  dynamic=$(readelf -dW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  check "$name is position-independent" grep -q 'FLAGS_1.*PIE' <<<"$dynamic"
  check "$name has full RELRO" \
    bash -c 'readelf -lW "$1" | grep -q GNU_RELRO && grep -qE "BIND_NOW|FLAGS.* NOW" <<<"$2"' \
    _ "$program" "$dynamic"
  check "$name has the stack protector" grep -q __stack_chk_fail <<<"$symbols"
done
needed=$(readelf -dW "$root$schedule" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
check "voltage-drop-schedule links no GUI library: $needed" \
  bash -c '! grep -qiE "qt|xcb|x11|gl|wayland" <<<"$1"' _ "$needed"
one=$("$root$schedule" --luminaire 高压钠灯 --cross-section 2.5 --length 100 --load 1000 |
  sed -n 2p | tr -d '\r')
check "the unpacked voltage-drop-schedule computes a circuit: $one" \
  [ "$one" = "3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,143,85,856,513," ]
# _FORTIFY_SOURCE leaves no mark when no call it guards is made (the program's memcpy calls come
# from std::string, whose sizes are known only at run time); lintian's hardening-no-fortify-functions
# above is what catches a guarded function called unguarded.

started() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    source "$3"
    "$1" & pid=$!
    id=$(vd_wait_for_window "$2") && echo "window $id of $1"
    ok=$?
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit "$ok"
  ' _ "$root/usr/bin/$exec_name" "$title" "$lib"
}
check "the unpacked program opens its window" started

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
