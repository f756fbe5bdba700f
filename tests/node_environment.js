// SPDX-License-Identifier: GPL-3.0-or-later
// Emscripten gives a program a made-up environment of its own; a test run under Node sees the
// one it was started with, as it would natively.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (typeof process == "object") Object.assign(ENV, process.env);
});
