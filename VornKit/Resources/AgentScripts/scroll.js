const box = document.querySelector('[data-testid="conversation-panel-messages"], .MessageList, [role="main"], main') ||
  document.scrollingElement || document.documentElement;
if (!box) return JSON.stringify({ ok: false, error: "No scrollable container" });
if (DIR === "top") box.scrollTo({ top: 0, behavior: "instant" });
else if (DIR === "bottom") box.scrollTo({ top: box.scrollHeight, behavior: "instant" });
else if (DIR === "up") box.scrollBy({ top: -PX, behavior: "instant" });
else box.scrollBy({ top: PX, behavior: "instant" });
const progress = Math.round((box.scrollTop / Math.max(1, box.scrollHeight - box.clientHeight)) * 100);
return JSON.stringify({ ok: true, direction: DIR, progressPercent: Math.max(0, Math.min(100, progress)) });
