// SPDX-License-Identifier: GPL-3.0-or-later
// The calculation book's title block and basis, as a designer fills them in once: kept in the
// browser for the next visit, and sent with every book request. For schedule.js:
//   vdBookOptions()             the texts, from 工程名称 to 日期 and then 计算依据, in the order
//                               vd_page_book (page_main.cpp) takes them
//   vdOnBookOptions(listener)   listener() once a text has changed, to show the book anew
"use strict";
const [vdBookOptions, vdOnBookOptions] = (() => {
  const names = ["project", "part", "drawing", "calculated", "checked", "approved", "date",
                 "basis"];
  const key = "vd-book-form";
  const form = document.getElementById("book-form");
  const field = (name) => form.elements.namedItem(name);
  // Storage may be refused (a private window, a full quota): the texts then last for the visit.
  try {
    const kept = JSON.parse(localStorage.getItem(key) ?? "{}");
    for (const name of names) {
      if (typeof kept[name] === "string") field(name).value = kept[name];
    }
  } catch {
  }
  form.addEventListener("input", () => {
    try {
      localStorage.setItem(key, JSON.stringify(
        Object.fromEntries(names.map((name) => [name, field(name).value]))));
    } catch {
    }
  });
  form.addEventListener("submit", (event) => event.preventDefault());
  // The worker takes the texts between NULs, which no text may hold.
  return [
    () => names.map((name) => field(name).value.replaceAll("\0", "")),
    (listener) => form.addEventListener("change", () => listener()),
  ];
})();
