// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the page's program under Node at build time on a small stand-in for the document, and
// writes what it has built into the page once it is ready: the window's controls come with the
// page as static markup, from the very code that later takes them over.
//   node voltage-drop-markup.js index.html form.css site/index.html
// The page's `<main id="app"></main>` receives the markup, its root element the style that the
// program gives it (the window's icon), and its link to the stylesheet the sheet itself, so that
// the window is painted with the page's first bytes. The title bar gets the icon's own drawing,
// read from where the page names it beside the written page.
(function () {
  const fs = require("fs");
  const path = require("path");
  const [template, stylesheet, output] = process.argv.slice(2);
  let activeElement = null;

  const flags = { readOnly: "readonly", hidden: "hidden" };
  const plain = { id: "id", type: "type", inputMode: "inputmode", value: "value" };
  class Element {
    constructor(tag) {
      this.tag = tag;
      this.attributes = new Map();
      this.classes = new Set();
      this.nodes = [];
        this.dataset = {};
      const declarations = new Map();
      this.declarations = declarations;
      this.style = {
        setProperty: (name, value) => declarations.set(name, value),
        getPropertyValue: (name) => declarations.get(name) ?? "",
      };
      const classes = this.classes;
      this.classList = {
        add: (name) => classes.add(name),
        remove: (name) => classes.delete(name),
        contains: (name) => classes.has(name),
      };
    }
    get className() { return [...this.classes].join(" "); }
    set className(value) { this.classes.clear(); value.split(/\s+/).filter(Boolean).forEach((c) => this.classes.add(c)); }
    get textContent() { return this.nodes.map((n) => (typeof n === "string" ? n : n.textContent)).join(""); }
    set textContent(value) { this.nodes = value === "" ? [] : [String(value)]; }
    get children() { return this.nodes.filter((n) => typeof n !== "string"); }
    get spellcheck() { return this.attributes.get("spellcheck") !== "false"; }
    set spellcheck(value) { this.attributes.set("spellcheck", String(!!value)); }
    get tabIndex() { return Number(this.attributes.get("tabindex") ?? -1); }
    set tabIndex(value) { this.attributes.set("tabindex", String(value)); }
    setAttribute(name, value) { this.attributes.set(name, String(value)); }
    getAttribute(name) { return this.attributes.get(name) ?? null; }
    removeAttribute(name) { this.attributes.delete(name); }
    append(...nodes) { this.nodes.push(...nodes); }
    addEventListener() {}
    focus() { activeElement = this; }
    select() {}
    setSelectionRange() {}
    scrollIntoView() {}
    querySelector() { return null; }
    find(test) {
      if (test(this)) return this;
      return this.children.map((child) => child.find(test)).find(Boolean) ?? null;
    }
  }
  // (No destructuring in for-of: Emscripten's optimizer of this version mangles it.)
  Object.entries(flags).forEach(([property, name]) => {
    Object.defineProperty(Element.prototype, property, {
      get() { return this.attributes.has(name); },
      set(value) { if (value) this.attributes.set(name, ""); else this.attributes.delete(name); },
    });
  });
  Object.entries(plain).forEach(([property, name]) => {
    Object.defineProperty(Element.prototype, property, {
      get() { return this.attributes.get(name) ?? ""; },
      set(value) { this.attributes.set(name, String(value)); },
    });
  });
  Object.defineProperty(Element.prototype, "scrollLeft", { get: () => 0, set() {} });

  const escapeText = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  const escapeValue = (text) => escapeText(text).replace(/"/g, "&quot;");
  function html(node) {
    if (typeof node === "string") return escapeText(node);
    let attributes = "";
    if (node.classes.size) attributes += ` class="${escapeValue(node.className)}"`;
    node.attributes.forEach((value, name) => {
      attributes += value === "" && name in { readonly: 1, hidden: 1 } ? ` ${name}`
        : ` ${name}="${escapeValue(value)}"`;
    });
    Object.entries(node.dataset).forEach(([key, value]) => {
      attributes += ` data-${key.replace(/[A-Z]/g, (c) => "-" + c.toLowerCase())}="${escapeValue(value)}"`;
    });
    if (node.declarations.size) {
      const style = [...node.declarations].map(([name, value]) => `${name}: ${value}`).join("; ");
      attributes += ` style="${escapeValue(style)}"`;
    }
    if (node.tag === "input") return `<input${attributes}>`;
    const content = node.drawing ?? node.nodes.map(html).join("");
    return `<${node.tag}${attributes}>${content}</${node.tag}>`;
  }

  const app = new Element("main");
  app.id = "app";
  const body = new Element("body");
  body.append(app);
  const root = new Element("html");
  root.dataset = new Proxy({}, {
    set(target, key, value) {
      target[key] = value;
      if (key !== "vdReady") return true;
      const page = fs.readFileSync(template, "utf8");
      const empty = '<main id="app"></main>';
      if (!page.includes(empty)) throw new Error(`${template} has no ${empty}`);
      const link = `<link rel="stylesheet" href="${stylesheet.split("/").pop()}">`;
      if (!page.includes(link)) throw new Error(`${template} has no ${link}`);
      const sheet = fs.readFileSync(stylesheet, "utf8");
      const style = [...root.declarations].map(([name, value]) => `${name}: ${value}`).join("; ");
      const iconUrl = /^url\("([^"]+\.svg)"\)$/.exec(root.declarations.get("--vd-icon") ?? "");
      const icon = app.find((e) => e.classes.has("vd-window-icon"));
      if (iconUrl && icon) {
        // As the picture was, nothing a screen reader would name.
        icon.drawing = fs.readFileSync(path.join(path.dirname(output), iconUrl[1]), "utf8")
          .replace(/<\?xml[^>]*\?>|<!--[\s\S]*?-->/g, "").replace(/>\s+</g, "><").trim()
          .replace(/^<svg /, '<svg aria-hidden="true" focusable="false" ');
      }
      fs.writeFileSync(output, page.replace("<html ", `<html style="${escapeValue(style)}" `)
        .replace(link, () => `<style>\n${sheet}</style>`)
        .replace(empty, () => `<main id="app">${app.nodes.map(html).join("")}</main>`));
      return true;
    },
  });
  globalThis.window = { addEventListener() {} };
  globalThis.document = {
    body,
    documentElement: root,
    title: "",
    get activeElement() { return activeElement ?? body; },
    createElement: (tag) => new Element(tag),
    getElementById: (id) => body.find((e) => e.id === id),
    querySelector: () => null,
    querySelectorAll: () => [],
  };
})();
