#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build's tests under Wine on Xvfb, each run in a throw-away Wine prefix.
#   scripts/wine.sh build-windows        installs what is missing, runs its CTest suite
#                                        (configures nothing)
#   . scripts/wine.sh; vd_windows_test build-windows
#   . scripts/wine.sh; vd_wine_run <command...>   any command, e.g. a test driver given wine
# The functions below can be sourced one by one; nothing here touches the home folder.

vd_windows_packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64
  fonts-arphic-uming fonts-arphic-ukai xvfb xauth x11-utils xdotool
)

# Installs what the Windows build and its tests need, by the shared installer of scripts/lib.sh.
vd_windows_install_packages() {
  # shellcheck source=lib.sh
  . "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
  local vd_packages=("${vd_windows_packages[@]}")
  vd_install_packages
}

# A fresh prefix in a temporary folder, its path on stdout. The Chinese faces the window asks
# for are mapped to the AR PL fonts, Wine's own interface face links to one of them for the
# Chinese captions, and Wine draws the frame itself (no window manager), so an X window is a
# Windows window's outer rectangle.
vd_wine_prefix() {
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/vd-wine.XXXXXX") || return 1
  (
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1 || exit 1
    local fonts='HKCU\Software\Wine\Fonts\Replacements' x11='HKCU\Software\Wine\X11 Driver'
    local links='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    wine reg add "$fonts" /v "宋体" /t REG_SZ /d "AR PL UMing CN" /f >/dev/null 2>&1 &&
      wine reg add "$links" /v Tahoma /t REG_MULTI_SZ /d "uming.ttc,AR PL UMing CN" /f \
        >/dev/null 2>&1 &&
      wine reg add "$fonts" /v "楷体_GB2312" /t REG_SZ /d "AR PL UKai CN" /f >/dev/null 2>&1 &&
      wine reg add "$x11" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 &&
      wine reg add "$x11" /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 || exit 1
    wineserver -w
  ) || {
    rm -rf "$prefix"
    return 1
  }
  printf '%s\n' "$prefix"
}

# Runs a command inside a virtual X display with a fresh prefix, then removes the prefix.
vd_wine_run() {
  local script
  script=$(declare -f vd_wine_prefix)
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$script"'
    prefix=$(vd_wine_prefix) || { echo "cannot make a Wine prefix" >&2; exit 1; }
    trap "WINEPREFIX=\$prefix wineserver -k 2>/dev/null; rm -rf \"\$prefix\"" EXIT
    export WINEPREFIX=$prefix WINEDEBUG=-all
    "$@"
  ' vd_wine_run "$@"
}

# Runs the build's CTest suite under vd_wine_run. Extra arguments go to ctest.
vd_windows_test() {
  local build=${1:?usage: vd_windows_test <build-dir> [ctest arguments]}
  shift
  vd_wine_run ctest --test-dir "$build" --output-on-failure "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  vd_windows_install_packages
  vd_windows_test "$@"
fi
