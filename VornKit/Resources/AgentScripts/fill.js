let el = findTarget(TARGET);
if (!el) {
  const fallbacks = ['footer [contenteditable="true"][role="textbox"]', '[data-testid="conversation-compose-box-input"]',
    "#editable-message-text", '[role="textbox"][contenteditable="true"]', "textarea", 'input[type="text"]',
    'input[type="search"]'];
  for (const s of fallbacks) {
    el = document.querySelector(s);
    if (el) break;
  }
}
if (!el) return JSON.stringify({ ok: false, error: "Input element not found: " + TARGET });
try { el.scrollIntoView({ behavior: "instant", block: "center" }); } catch (e) {}
try { el.focus(); } catch (e) {}
highlight(el, BADGE || "Draft");
if (el.isContentEditable) {
  try {
    const range = document.createRange();
    range.selectNodeContents(el);
    const sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    if (!document.execCommand("insertText", false, VALUE)) {
      el.textContent = VALUE;
      el.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: VALUE }));
    }
  } catch (e) {
    el.textContent = VALUE;
    el.dispatchEvent(new Event("input", { bubbles: true }));
  }
  return JSON.stringify({ ok: true, mode: "contenteditable", length: VALUE.length });
}
const tag = el.tagName.toLowerCase();
if (tag === "input" || tag === "textarea") {
  const proto = tag === "input" ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  const desc = Object.getOwnPropertyDescriptor(proto, "value");
  if (desc && desc.set) desc.set.call(el, VALUE);
  else el.value = VALUE;
  el.dispatchEvent(new Event("input", { bubbles: true }));
  el.dispatchEvent(new Event("change", { bubbles: true }));
  return JSON.stringify({ ok: true, mode: tag, length: VALUE.length });
}
return JSON.stringify({ ok: false, error: "Target is not an editable field (" + tag + ")" });
