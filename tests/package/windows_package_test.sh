#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages as a user gets them: the .zip holds the program, the schedule program (a
# console program), its licence and its README; the .msi's tables hold both program files, the
# Start-menu shortcut "电压降计算" with its icon, the schedule program's "电压降批量计算" in the
# Start menu (its file dialog) and in Send To, and the product's name and version; installed
# under Wine into a throw-away prefix, it puts both programs in the user's profile (the schedule
# program computes a circuit there) and the shortcuts in the Start menu and Send To, and
# uninstalling leaves none of them behind.
#   tests/package/windows_package_test.sh <zip> <msi> <version>
set -euo pipefail
zip=$1 msi=$(realpath "$2") version=$3
failed=0 passed=0
check() {  # check <what> <command...>
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
row() {  # row <table> <pattern>: a row of the table matches the tab-separated pattern
  msiinfo export "$msi" "$1" | tr -d '\r' | grep -qP "$2"
}

listing=$(unzip -Z1 "$zip")
for f in voltage-drop.exe voltage-drop-schedule.exe LICENSE.txt README.txt; do
  check "$f in the zip" grep -qx "$f" <<<"$listing"
done

check "the program file" row File '^Program\tProgram\tvoltage-drop.exe\t'
check "the schedule program's file" row File '^Schedule\tProgram\tvoltage-drop-schedule.exe\t'
subsystem=$(unzip -p "$zip" voltage-drop-schedule.exe >"${TMPDIR:-/tmp}/vd-schedule.$$.exe" &&
  x86_64-w64-mingw32-objdump -p "${TMPDIR:-/tmp}/vd-schedule.$$.exe" | grep '^Subsystem')
rm -f "${TMPDIR:-/tmp}/vd-schedule.$$.exe"
check "the schedule program is a console program: $subsystem" grep -q 'Windows CUI' <<<"$subsystem"
check "the Start-menu shortcut" \
  row Shortcut '^MenuShortcut\tProgramMenuFolder\t电压降计算\tMenuShortcut\t\[INSTALLDIR\]voltage-drop.exe\t'
check "the shortcut's icon" row Shortcut '\tvoltage-drop.ico\t'
# Name, component, target, arguments, description, hotkey, icon, its index, ShowCmd (7: minimized).
check "the schedule program's Start-menu shortcut, with its dialog" \
  row Shortcut '^ScheduleShortcut\tProgramMenuFolder\t电压降批量计算\tScheduleShortcut\t\[INSTALLDIR\]voltage-drop-schedule.exe\t--choose\t[^\t]+\t[^\t]*\tvoltage-drop.ico\t[^\t]*\t7\t'
check "the schedule program in Send To" \
  row Shortcut '^SendToShortcut\tSendToFolder\t电压降批量计算\tSendToShortcut\t\[INSTALLDIR\]voltage-drop-schedule.exe\t\t[^\t]+\t[^\t]*\tvoltage-drop.ico\t[^\t]*\t7\t'
check "Send To's folder" row Directory '^SendToFolder\t'
check "the icon itself" row Icon '^voltage-drop.ico\t'
check "the product name" row Property '^ProductName\t电压降计算$'
check "the product version" row Property "^ProductVersion\t$version\$"
# Per user: no ALLUSERS=1, and the summary's word count says that no elevation is needed (8).
words=$(msiinfo suminfo "$msi" | sed -n 's/^Source: \([0-9]*\).*/\1/p')
check "a per-user install" [ $((words & 8)) -eq 8 ]
check "no install for all users" bash -c '! msiinfo export "$1" Property | grep -qP "^ALLUSERS\t1"' _ "$msi"

export WINEPREFIX WINEDEBUG=-all
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vd-wine.XXXXXX")
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1
profile="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
[ -d "$profile" ] || profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d \
  ! -name Public | head -n 1)
program="$profile/AppData/Local/Programs/VoltageDrop/voltage-drop.exe"
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/电压降计算.lnk"
schedule_shortcut="$(dirname "$shortcut")/电压降批量计算.lnk"
send_to="$profile/AppData/Roaming/Microsoft/Windows/SendTo/电压降批量计算.lnk"
product() { wine uninstaller --list 2>/dev/null | tr -d '\r' | cut -d'|' -f1 | grep -m1 '^{'; }

wine msiexec /i "$(winepath -w "$msi")" /qn
check "installed: the program in the user's profile" test -f "$program"
check "installed: the Start-menu shortcut" test -f "$shortcut"
check "installed: the schedule program's Start-menu shortcut" test -f "$schedule_shortcut"
check "installed: the schedule program in Send To" test -f "$send_to"
schedule="$(dirname "$program")/voltage-drop-schedule.exe"
check "installed: the schedule program beside it" test -f "$schedule"
one=$(wine "$schedule" --luminaire 高压钠灯 --cross-section 2.5 --length 100 --load 1000 2>/dev/null |
  sed -n 2p | tr -d '\r')
check "installed: the schedule program computes a circuit: $one" \
  [ "$one" = "3.49%,5.82%,0.58%,0.97%,ok,high,ok,ok,2.5,4.0,1.5,2.5,143,85,856,513," ]
code=$(product || true)
check "installed: an entry in the installed programs" test -n "$code"
[ -n "$code" ] && wine msiexec /x "$code" /qn
check "uninstalled: no program" test ! -e "$program"
check "uninstalled: no schedule program" test ! -e "$schedule"
check "uninstalled: no shortcut" test ! -e "$shortcut"
check "uninstalled: no schedule shortcut" test ! -e "$schedule_shortcut"
check "uninstalled: nothing in Send To" test ! -e "$send_to"
check "uninstalled: no entry" test -z "$(product || true)"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
