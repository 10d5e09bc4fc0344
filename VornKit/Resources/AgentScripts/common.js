// Shared by every page script: cleaning, target lookup and the highlight ring.
const clean = (s) => String(s == null ? "" : s).replace(/\s+/g, " ").trim();
const cut = (s, n) => (s.length > n ? s.slice(0, n) + "…" : s);
const textLines = (raw) =>
  String(raw || "").split(/[\r\n]+/).map((l) => l.replace(/\s+/g, " ").trim()).filter((l) => l.length > 0);
const innerOf = (el) => {
  try { return String(el.innerText || ""); } catch (e) { return ""; }
};
const findTarget = (target) => {
  let t = String(target || "");
  if (t.length === 0) return null;
  if (/^@\d+$/.test(t)) t = "@e" + t.slice(1);
  const map = window.__vornRefMap;
  if (t.startsWith("@") && map && typeof map.get === "function" && map.has(t)) {
    const el = map.get(t);
    return el && el.isConnected ? el : null;
  }
  if (t.slice(0, 5).toLowerCase() === "text=") {
    const needle = t.slice(5).trim().toLowerCase();
    let best = null;
    let nodes = [];
    try { nodes = document.querySelectorAll('a, button, [role="button"], [role="listitem"], [role="row"], span, div'); } catch (e) {}
    for (const el of nodes) {
      const raw = innerOf(el);
      const norm = clean(raw || el.getAttribute("aria-label") || "").toLowerCase();
      if (!norm) continue;
      if (norm === needle) return el;
      if (norm.includes(needle)) {
        if (!best || norm.length < innerOf(best).length) best = el;
      }
    }
    return best;
  }
  try { return document.querySelector(t); } catch (e) { return null; }
};
const highlight = (el, badge) => {
  try {
    const r = el.getBoundingClientRect();
    if (!r || !document.body || r.width < 2 || r.height < 2) return;
    const old = document.getElementById("__vornAgentHighlightRing");
    if (old) old.remove();
    const ring = document.createElement("div");
    ring.id = "__vornAgentHighlightRing";
    Object.assign(ring.style, {
      position: "fixed", left: Math.max(0, r.left - 3) + "px", top: Math.max(0, r.top - 3) + "px",
      width: r.width + 6 + "px", height: r.height + 6 + "px", border: "2px solid #38E8FF",
      borderRadius: "8px", boxShadow: "0 0 0 3px rgba(56,232,255,0.22), 0 4px 16px rgba(0,0,0,0.28)",
      pointerEvents: "none", zIndex: "2147483647", transition: "opacity 0.35s ease-out", boxSizing: "border-box",
    });
    if (badge) {
      const pill = document.createElement("div");
      pill.textContent = "AI · " + String(badge).slice(0, 36);
      Object.assign(pill.style, {
        position: "absolute", left: "0px", top: "-22px", background: "#071921", color: "#38E8FF",
        border: "1px solid rgba(56,232,255,0.65)", borderRadius: "999px", padding: "2px 8px",
        font: "600 10px system-ui, sans-serif", whiteSpace: "nowrap", boxShadow: "0 2px 8px rgba(0,0,0,0.35)",
      });
      ring.appendChild(pill);
    }
    document.body.appendChild(ring);
    setTimeout(() => { ring.style.opacity = "0"; }, 1250);
    setTimeout(() => { ring.remove(); }, 1650);
  } catch (e) {}
};
