const target = document.activeElement || document.body;
for (const type of ["keydown", "keypress", "keyup"]) {
  target.dispatchEvent(new KeyboardEvent(type, { key: KEY, code: KEY, bubbles: true, cancelable: true }));
}
return JSON.stringify({ ok: true, key: KEY });
