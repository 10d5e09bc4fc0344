const roots = [document];
for (let i = 0; i < roots.length && roots.length < 40; i++) {
  let all = [];
  try { all = roots[i].querySelectorAll("*"); } catch (e) { continue; }
  for (const el of all) {
    if (el.shadowRoot && !roots.includes(el.shadowRoot)) roots.push(el.shadowRoot);
  }
}
const SELECTORS = {
  forms: 'input, textarea, select, [role="textbox"], [contenteditable="true"], button[type="submit"]',
  buttons: 'button, [role="button"], input[type="submit"], input[type="button"]',
  links: "a[href]",
};
const selector = SELECTORS[MODE] ||
  'a[href], button, input, textarea, select, [role="button"], [role="textbox"], [role="listitem"], [role="row"], [contenteditable="true"], [tabindex="0"]';
const refMap = new Map();
window.__vornRefMap = refMap;
const seen = new Set();
const elements = [];
const visible = (el) => {
  const st = getComputedStyle(el);
  if (st.display === "none" || st.visibility === "hidden" || Number(st.opacity) === 0) return false;
  const r = el.getBoundingClientRect();
  return r.width > 1 && r.height > 1;
};
outer: for (const root of roots) {
  let found = [];
  try { found = root.querySelectorAll(selector); } catch (e) { continue; }
  for (const el of found) {
    if (elements.length >= MAX_NODES) break outer;
    if (seen.has(el)) continue;
    let shown = false;
    try { shown = visible(el); } catch (e) {}
    if (!shown) continue;
    seen.add(el);
    const tag = el.tagName.toLowerCase();
    const type = el.getAttribute("type");
    const role = el.getAttribute("role");
    const editable = el.isContentEditable;
    let kind = tag;
    if (editable || role === "textbox") kind = "textbox";
    else if (role === "button") kind = "button";
    else if (tag === "input" && type) kind = "input:" + type.toLowerCase();
    const aria = clean(el.getAttribute("aria-label") || el.getAttribute("title") || "");
    const inner = clean(innerOf(el)) || clean(el.textContent || "");
    const label = (aria && cut(aria, 80)) || (inner && cut(inner, 90)) ||
      cut(clean(el.getAttribute("placeholder") || ""), 60) || el.getAttribute("data-testid") || "";
    let value = "";
    if (tag === "input" || tag === "textarea" || tag === "select") {
      if (tag === "input" && (type || "").toLowerCase() === "password") value = el.value ? "••••" : "";
      else value = cut(clean(el.value), 60);
    }
    if (!label && tag !== "input" && tag !== "textarea" && !editable) continue;
    const ref = "@e" + (elements.length + 1);
    refMap.set(ref, el);
    let line = ref + " [" + kind + "]";
    if (label) line += ' "' + label + '"';
    if (value) line += ' val="' + value + '"';
    if (el.disabled || el.getAttribute("aria-disabled") === "true") line += " (disabled)";
    elements.push(line);
  }
}
let lines = [];
try {
  const main = document.querySelector('main, [role="main"], #main');
  lines = textLines((main || document.body).innerText);
} catch (e) { lines = []; }
let text = lines.join("\n");
if (text.length > MAX_TEXT) text = text.slice(0, MAX_TEXT) + "\n…[truncated]";
const url = String(location.href || "");
const title = String(document.title || "");
const prev = window.__vornLastSnapshot;
window.__vornLastSnapshot = { url: url, title: title, elements: elements, lines: lines };
if (DIFF && prev && prev.url === url) {
  const prevEls = new Set(prev.elements);
  const curEls = new Set(elements);
  const added = elements.filter((l) => !prevEls.has(l));
  let removed = 0;
  for (const l of prevEls) if (!curEls.has(l)) removed++;
  const prevLines = new Set(prev.lines);
  let addedText = lines.filter((l) => !prevLines.has(l)).join("\n");
  if (addedText.length > MAX_TEXT) addedText = addedText.slice(addedText.length - MAX_TEXT);
  const unchanged = added.length === 0 && removed === 0 && prev.title === title;
  return JSON.stringify({ ok: true, isDiff: true, unchanged: unchanged, title: title, url: url,
    nodeCount: elements.length, addedElements: added, removedCount: removed, addedText: addedText });
}
return JSON.stringify({ ok: true, isDiff: false, title: title, url: url, nodeCount: elements.length,
  elements: elements, text: text });
