// SPDX-License-Identifier: GPL-3.0-or-later
// The window's cases (tests/window_cases.h, written out by window_cases_json) in the page at
// desktop width: the layout, the worked examples by keyboard alone, the stops and messages in
// order each followed by a clean calculation, completion, the tab order and the arrow keys.
// VD_LANG runs them in another browser language; a comma language gets the comma swapped in.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { cases, localMessage, localNumber } from "./cases.mjs";
import { chooseRow, closeDialog, cssColour, desktop, dialog, field, focused, launch, open, serve,
  state, typeInto } from "./site.mjs";

const lang = process.env.VD_LANG ?? "zh-CN";
const point = new Intl.NumberFormat(lang).formatToParts(1.5).find((p) => p.type === "decimal").value;
const local = (text) => localNumber(text, point);

let server;
let browser;
before(async () => {
  server = await serve();
  browser = await launch(lang);
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function fresh() {
  return open(browser, server.url, desktop);
}

async function expectResults(page, example, tag) {
  const shown = await state(page);
  assert.deepEqual(shown.results, example.results.map(local), tag);
  const colours = await Promise.all(example.colours.map((c) => cssColour(page, c)));
  assert.deepEqual(shown.colours, colours, `${tag}: colours`);
}

// A keyboard-only user: typing into the lists, Tab between the fields, Enter on the button.
async function calculateByKeyboard(page, example) {
  assert.equal(await focused(page), "ComboBox1");
  await page.keyboard.type(example.typedLuminaire);
  for (const stop of ["Edit1", "Edit2", "ComboBox2"]) await page.keyboard.press("Tab");
  await page.keyboard.type(example.typedConductor);
  for (const stop of ["Edit3", "Edit4", "Button1", "Edit6"]) await page.keyboard.press("Tab");
  await page.keyboard.type(local(example.length));
  await page.keyboard.press("Tab");
  await page.keyboard.type(local(example.load));
  await page.keyboard.press("Shift+Tab");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await focused(page), "Button1");
  await page.keyboard.press("Enter");
}

async function calculateByMouse(page, example) {
  for (const [combo, row] of [["ComboBox1", example.luminaire], ["ComboBox2", example.conductor]]) {
    // Another row first, so that choosing the row always writes its values.
    await chooseRow(page, combo, row === 0 ? 1 : 0);
    await chooseRow(page, combo, row);
  }
  await typeInto(page, "Edit6", local(example.length));
  await typeInto(page, "Edit7", local(example.load));
  await page.click("#Button1");
}

describe("layout at desktop width", () => {
  it("every control stands at its rectangle with its text, font and colours", async () => {
    const page = await fresh();
    for (const control of cases.layout) {
      const seen = await page.evaluate((name) => {
        const element = document.getElementById(name);
        const client = element.closest(".vd-client").getBoundingClientRect();
        const box = element.getBoundingClientRect();
        const text = element.querySelector("input") ?? element;
        const style = getComputedStyle(text);
        return {
          left: Math.round(box.left - client.left), top: Math.round(box.top - client.top),
          width: Math.round(box.width), height: Math.round(box.height),
          text: text.tagName === "INPUT" ? text.value : text.textContent,
          fontSize: style.fontSize, fontFamily: style.fontFamily, colour: style.color,
          background: style.backgroundColor, readOnly: !!text.readOnly,
        };
      }, control.name);
      const tag = control.name;
      assert.equal(seen.left, control.bounds.left, `${tag}: left`);
      assert.equal(seen.top, control.bounds.top, `${tag}: top`);
      if (control.kind !== "Label") {
        assert.equal(seen.width, control.bounds.width, `${tag}: width`);
        assert.equal(seen.height, control.bounds.height, `${tag}: height`);
      }
      assert.equal(seen.text, control.text, `${tag}: text`);
      assert.equal(seen.fontSize, `${-control.font.height}px`, `${tag}: font size`);
      assert.equal(seen.fontFamily.split(",")[0].replace(/"/g, ""), control.font.face, `${tag}: font`);
      assert.equal(seen.colour, await cssColour(page, control.font.colour), `${tag}: colour`);
      const background = control.background ??
        (control.kind === "Edit" || control.kind === "ComboBox" ? "clWindow" : null);
      if (background) {
        assert.equal(seen.background, await cssColour(page, background), `${tag}: background`);
      }
      assert.equal(seen.readOnly, !!control.readOnly, `${tag}: read-only`);
    }
    const client = await page.evaluate(() => {
      const window = document.querySelector(".vd-window").getBoundingClientRect();
      return { width: window.width, height: window.height,
        sideways: document.documentElement.scrollWidth > innerWidth };
    });
    assert.deepEqual([client.width, client.height], [cases.form.bounds.width, cases.form.bounds.height]);
    assert.equal(client.sideways, false, "no sideways scrolling at desktop width");
    assert.deepEqual(page.errors, []);
  });
});

describe("worked examples", () => {
  for (const example of cases.workedExamples) {
    it(`${example.name}, by keyboard alone`, async () => {
      const page = await fresh();
      await calculateByKeyboard(page, example);
      await expectResults(page, example, example.name);
      assert.equal(await dialog(page), null);
    });
  }
});

describe("a result belongs to the inputs that stand in the fields", () => {
  const example = cases.workedExamples[0];
  const changes = [
    ["another cross-section", (page) => chooseRow(page, "ComboBox2", example.conductor + 1)],
    ["another luminaire", (page) => chooseRow(page, "ComboBox1", example.luminaire + 1)],
    ["the power factor typed over", (page) => typeInto(page, "Edit1", local("0.9"))],
    ["the length", (page) => typeInto(page, "Edit6", "101")],
    ["the load", (page) => typeInto(page, "Edit7", "1001")],
  ];
  for (const [name, change] of changes) {
    it(`${name} empties all four results`, async () => {
      const page = await fresh();
      await calculateByMouse(page, example);
      await expectResults(page, example, "before");
      await change(page);
      assert.deepEqual((await state(page)).results, ["", "", "", ""]);
    });
  }
});

describe("the calculate command's stops, each followed by a clean calculation", () => {
  const clean = cases.workedExamples[0];
  it("shows each message and computes nothing, then calculates", async () => {
    const page = await fresh();
    for (const stop of cases.stops) {
      await page.reload();
      await page.waitForSelector("html[data-vd-ready]");
      if (stop.luminaire >= 0) await chooseRow(page, "ComboBox1", stop.luminaire);
      if (stop.conductor >= 0) await chooseRow(page, "ComboBox2", stop.conductor);
      if (stop.powerFactor !== null) await typeInto(page, "Edit1", local(stop.powerFactor));
      await typeInto(page, "Edit6", local(stop.length));
      await typeInto(page, "Edit7", local(stop.load));
      await page.click("#Button1");
      const shown = await dialog(page);
      assert.deepEqual(shown, { kind: stop.kind, caption: stop.caption,
        text: localMessage(stop.text, point).replace(/\r/g, "\n"), focusedOk: true }, stop.name);
      assert.deepEqual((await state(page)).results, ["", "", "", ""], `${stop.name}: results`);
      await closeDialog(page, "Enter");
      assert.equal(await focused(page), "Button1", `${stop.name}: focus back`);

      await calculateByMouse(page, clean);
      await expectResults(page, clean, `${stop.name}, then a clean calculation`);
    }
    assert.deepEqual(page.errors, []);
  });

  it("Esc, a click on OK or on the close box, and Space end a dialog too", async () => {
    const page = await fresh();
    for (const end of ["Escape", ".vd-dialog-ok", ".vd-dialog-close", "Space"]) {
      await page.click("#Button1");
      assert.equal((await dialog(page)).caption, "Information");
      if (end.startsWith(".")) {
        await page.click(end);
        await page.waitForSelector(".vd-modal", { state: "detached" });
      } else {
        await closeDialog(page, end);
      }
      assert.equal(await focused(page), "Button1", `${end}: focus back`);
      assert.equal(await page.$eval(".vd-window", (w) => w.inert), false, `${end}: window usable`);
    }
    await page.click("#Button1");
    await page.keyboard.press("Tab");
    assert.equal((await dialog(page)).focusedOk, true, "the close box is no tab stop");
  });
});

describe("mended faults", () => {
  const whole = (long) => long.head + long.repeated.repeat(long.count) + long.tail;
  for (const fault of cases.mendedFaults) {
    it(fault.name, async () => {
      const page = await fresh();
      await calculateByMouse(page, cases.workedExamples[0]);
      await typeInto(page, fault.field, whole(fault.pasted));
      await page.click("#Button1");
      assert.deepEqual(await dialog(page), { kind: fault.kind, caption: fault.caption,
        text: whole(fault.text), focusedOk: true });
    });
  }
});

describe("keyboard", () => {
  it("Tab walks the stops in order and wraps; Shift+Tab walks back", async () => {
    const page = await fresh();
    const order = cases.tabOrder;
    assert.equal(await focused(page), order[0]);
    for (let i = 1; i <= order.length; ++i) {
      await page.keyboard.press("Tab");
      assert.equal(await focused(page), order[i % order.length], `Tab ${i}`);
    }
    for (let i = order.length - 1; i >= 0; --i) {
      await page.keyboard.press("Shift+Tab");
      assert.equal(await focused(page), order[i], `Shift+Tab to ${order[i]}`);
    }
  });

  it("Tab into an edit selects its text", async () => {
    const page = await fresh();
    await typeInto(page, "Edit6", "100");
    await page.focus(field("Edit1"));
    for (const stop of ["Edit2", "ComboBox2", "Edit3", "Edit4", "Button1", "Edit6"]) {
      await page.keyboard.press("Tab");
    }
    assert.deepEqual(await page.$eval("#Edit6", (e) => [e.selectionStart, e.selectionEnd]), [0, 3]);
  });

  it("the arrow keys on the button move the focus along the tab order", async () => {
    const page = await fresh();
    for (const { arrow, focus } of cases.buttonArrows) {
      await page.focus("#Button1");
      await page.keyboard.press(`Arrow${arrow}`);
      assert.equal(await focused(page), focus, arrow);
    }
  });

  it("a click on the caption, the background or a unit keeps the focus where it was", async () => {
    const page = await fresh();
    await page.focus(field("Edit6"));
    const places = [[".vd-titlebar", { x: 300, y: 10 }], [".vd-client", { x: 10, y: 10 }],
      ["#Label11", undefined]];
    for (const [selector, position] of places) {
      await page.click(selector, { position });
      assert.equal(await focused(page), "Edit6", selector);
    }
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(page), "Button1");
    await page.click("#Label9");
    assert.equal(await focused(page), "Edit7", "a caption still focuses its field");
  });

  it("Space clicks the button; Enter in a field does nothing", async () => {
    const page = await fresh();
    await page.focus(field("Edit6"));
    await page.keyboard.press("Enter");
    assert.equal(await dialog(page), null);
    await page.focus("#Button1");
    await page.keyboard.press("Space");
    assert.equal((await dialog(page)).kind, "Information");
  });
});

describe("completion through an input method", () => {
  it("the committed text completes as typing does", async () => {
    const page = await fresh();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Input.imeSetComposition", { text: "gao", selectionStart: 3, selectionEnd: 3 });
    await cdp.send("Input.insertText", { text: cases.workedExamples[0].typedLuminaire });
    const seen = await page.evaluate(() => ({
      text: document.querySelector("#ComboBox1 input").value,
      row: [...document.querySelectorAll("#ComboBox1 [role=option]")]
        .findIndex((o) => o.getAttribute("aria-selected") === "true"),
      powerFactor: document.getElementById("Edit1").value,
    }));
    assert.equal(seen.row, cases.workedExamples[0].luminaire);
    assert.ok(seen.text.startsWith(cases.workedExamples[0].typedLuminaire), seen.text);
    assert.notEqual(seen.powerFactor, "");
  });
});

describe("completion in the cross-section list", () => {
  it("each step leaves its text, selection, row and copper resistance", async () => {
    const page = await fresh();
    await page.focus(field("ComboBox1"));
    for (const stop of ["Edit1", "Edit2", "ComboBox2"]) await page.keyboard.press("Tab");
    for (const step of cases.crossSectionCompletion) {
      if (step.key === "Type") await page.keyboard.type(step.typed);
      else if (step.key === "Backspace") await page.keyboard.press("Backspace");
      else if (step.key === "HomeBackspace") {
        await page.keyboard.press("Home");
        await page.keyboard.press("Backspace");
      } else await page.keyboard.press("Control+x");
      const seen = await page.evaluate(() => {
        const input = document.querySelector("#ComboBox2 input");
        const options = [...document.querySelectorAll("#ComboBox2 [role=option]")];
        return { text: input.value, selection: [input.selectionStart, input.selectionEnd],
          row: options.findIndex((o) => o.getAttribute("aria-selected") === "true"),
          cuR: document.getElementById("Edit3").value };
      });
      assert.deepEqual(seen, { text: step.text, selection: step.selection, row: step.row,
        cuR: local(step.cuR) }, step.name);
    }
  });
});
