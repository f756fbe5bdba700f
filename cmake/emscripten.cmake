# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for WebAssembly with Debian's emscripten (Node runs the tests). There long double
# is a 113-bit quadruple, so the core computes with its software extended type.

# Node 18 and later have a fetch that Emscripten 3.1.6's loader mistakes for a browser's: it
# fetches the .wasm by its path and fails. Without that fetch the loader reads the file.
find_program(node NAMES node nodejs REQUIRED)
execute_process(COMMAND ${node} --no-experimental-fetch -e 0 RESULT_VARIABLE no_fetch
                OUTPUT_QUIET ERROR_QUIET)
if(no_fetch EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${node} --no-experimental-fetch)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${node})
endif()

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's tools load acorn, which Debian installs where only its own node looks; another
# node (NodeSource's, say) finds it through NODE_PATH.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# The core reports a fault by an exception, which Emscripten by default throws but never catches.
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fexceptions)
