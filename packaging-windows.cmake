# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages' inputs, written into the build folder for scripts/package-windows: the
# installer's source with the version, the README for the .zip, and where the two programs and
# the icon are.
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/voltage-drop.wxs.in
  ${CMAKE_BINARY_DIR}/voltage-drop.wxs @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/windows/README.txt
  ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/windows-package.env CONTENT
"version=${PROJECT_VERSION}
exe=$<TARGET_FILE:voltage-drop>
schedule=$<TARGET_FILE:voltage-drop-schedule>
icon=${VD_ICON_ICO}
")
