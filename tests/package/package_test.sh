#!/usr/bin/env bash
# The Debian package as a user gets it: its file list holds the program, the desktop entry, both
# icons under the entry's icon name and the AppStream metadata; unpacked into a scratch root, its
# own copy of the program starts and opens the window, which is then closed. lintian finds no
# error or warning in it.
set -euo pipefail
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

check "lintian finds no error or warning" lintian --fail-on error,warning "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
exec_name=$(sed -n 's/^Exec=//p' "$root$entry")
icon_name=$(sed -n 's/^Icon=//p' "$root$entry")
check "the entry's Exec=$exec_name is /usr/bin/$exec_name" test -x "$root/usr/bin/$exec_name"
check "the entry's Icon=$icon_name is the icons' name $id" [ "$icon_name" = "$id" ]

started() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$1" & pid=$!
    for _ in $(seq 100); do
      id=$(xdotool search --name "^$2\$" 2>/dev/null | head -n 1) && [ -n "$id" ] && break
      sleep 0.1
    done
    [ -n "${id:-}" ] && echo "window $id of $1" || echo "no window titled $2 from $1"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "${id:-}" ]
  ' _ "$root/usr/bin/$exec_name" "$title"
}
check "the unpacked program opens its window" started

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
