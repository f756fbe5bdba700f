// SPDX-License-Identifier: GPL-3.0-or-later
// Photographs the page for the README after the first worked example, entered as a user would:
// at desktop width (docs/web-desktop.png) and on a phone (docs/web-phone.png).
//   node tests/web/screenshot.mjs <folder>
import { join } from "node:path";
import { cases } from "./cases.mjs";
import { desktop, enterExample, launch, open, phone, serve } from "./site.mjs";

const folder = process.argv[2] ?? "docs";
const example = cases.workedExamples[0];
const server = await serve();
const browser = await launch();
try {
  for (const [name, options] of [["web-desktop", desktop], ["web-phone", phone]]) {
    const page = await open(browser, server.url, options);
    await enterExample(page, example);
    await page.click("#Button1");
    await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
    await page.context().close();
  }
} finally {
  await browser.close();
  await server.close();
}
