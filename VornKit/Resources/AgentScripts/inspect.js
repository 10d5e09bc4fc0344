const el = findTarget(TARGET);
if (!el) return JSON.stringify({ ok: false, found: false, label: "" });
const parts = [el.getAttribute("aria-label"), el.getAttribute("title"), el.getAttribute("data-testid"),
  innerOf(el).slice(0, 80)].filter((p) => p);
return JSON.stringify({ ok: true, found: true, tag: el.tagName.toLowerCase(), label: parts.join(" ") });
