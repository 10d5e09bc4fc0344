let raw = "";
try {
  const main = document.querySelector('#main, main, [role="main"], .messages-layout, [data-testid="conversation-panel-messages"]');
  raw = (main || document.body).innerText;
} catch (e) { raw = ""; }
let text = textLines(raw).join("\n");
if (text.length > MAX) text = text.slice(text.length - MAX);
return JSON.stringify({ ok: true, title: String(document.title || ""), url: String(location.href || ""), text: text });
