#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metadata as the desktop's own validators read them. A hint
# from desktop-file-validate counts too: it means the entry would be shown oddly in some menu.
# The manual pages as man shows them in a terminal of 80 columns, without a warning from groff
# (a line it cannot break sticks out of the terminal).
#   tests/desktop/validate_test.sh <desktop entry> <metainfo> <manual page>...
set -uo pipefail
desktop=$1 metainfo=$2
shift 2
failed=0 checked=2

out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -ne 0 ] || [ -n "$out" ]; then
  echo "desktop-file-validate $desktop:"; echo "$out"; failed=$((failed + 1))
fi
if ! appstreamcli validate --no-net --explain "$metainfo"; then
  failed=$((failed + 1))
fi
for page in "$@"; do
  checked=$((checked + 1))
  out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ $? -ne 0 ] || [ -n "$out" ]; then
    echo "man --warnings -l $page:"; echo "$out"; failed=$((failed + 1))
  fi
done
echo "$((checked - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
