// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cases as window_cases_json writes them (VD_WINDOW_CASES, or the plain build's
// file), and the swap of the decimal symbol that a comma language needs.
import { readFileSync } from "node:fs";
import { join } from "node:path";

const here = new URL(".", import.meta.url).pathname;
const file = process.env.VD_WINDOW_CASES ?? join(here, "../../build/tests/window_cases.json");
export const cases = JSON.parse(readFileSync(file, "utf8"));

// The cases write numbers with ".": a field's text, a result, a table value.
export function localNumber(text, point) {
  return point === "." || !text ? text : text.replaceAll(".", point);
}

// In a message only the quoted field text is a number.
export function localMessage(text, point) {
  const quoted = /^'(.*)'( .*)$/s.exec(text);
  return quoted ? `'${localNumber(quoted[1], point)}'${quoted[2]}` : text;
}
