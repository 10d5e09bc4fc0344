const el = findTarget(TARGET);
if (!el) return JSON.stringify({ ok: false, error: "Target not found: " + TARGET });
try { el.scrollIntoView({ behavior: "instant", block: "center", inline: "center" }); } catch (e) {}
try { el.focus(); } catch (e) {}
const label = clean(el.getAttribute("aria-label") || innerOf(el) || el.tagName).slice(0, 80);
highlight(el, BADGE || label || "Click");
try { el.click(); } catch (e) { return JSON.stringify({ ok: false, error: String(e && e.message || e) }); }
return JSON.stringify({ ok: true, clicked: label });
