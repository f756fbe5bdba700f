#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream metadata as the desktop's own validators read them. A hint
# from desktop-file-validate counts too: it means the entry would be shown oddly in some menu.
set -uo pipefail
desktop=$1 metainfo=$2
failed=0

out=$(desktop-file-validate "$desktop" 2>&1)
if [ $? -ne 0 ] || [ -n "$out" ]; then
  echo "desktop-file-validate $desktop:"; echo "$out"; failed=$((failed + 1))
fi
if ! appstreamcli validate --no-net --explain "$metainfo"; then
  failed=$((failed + 1))
fi
echo "$((2 - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
