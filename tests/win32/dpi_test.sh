#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scaling rule at another screen resolution: the prefix's resolution is set to 120 pixels
# per inch for one run of the layout-scaling test, and set back afterwards.
#   dpi_test.sh <wine> <win32_form_test.exe>      WINEPREFIX and DISPLAY from the environment
set -uo pipefail
wine=$1 test=$2
: "${WINEPREFIX:?a throw-away prefix is needed}" "${DISPLAY:?an X display is needed}"
desktop='HKCU\Control Panel\Desktop'
"$wine" reg add "$desktop" /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1 || exit 1
trap '"$wine" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1' EXIT
VD_TEST_DPI=120 "$wine" "$test" --gtest_filter=FormTest.LayoutScalesWithTheScreenResolution
