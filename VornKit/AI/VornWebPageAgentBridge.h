#pragma once
// Page scripts through which an agent reads and acts on a web page a host shows, plus two host-side
// helpers. Each builder returns one immediately invoked function: its constants, then a fixed body
// compiled into the library, whose completion value is the result's JSON text. Arguments enter only
// as JSON string literals or numbers, never as code, and no body evaluates text it reads.
// Hosts should evaluate the scripts in an isolated world, so page script cannot rewrite
// window.__vornRefMap or window.__vornLastSnapshot.

#include <QString>

#include <optional>

namespace VornWebPageAgentBridge {

QString snapshotScript(int maxNodes, int maxTextChars, const QString& mode, bool diff);
QString extractTextScript(int maxChars);
QString inspectTargetScript(const QString& target);
QString clickScript(const QString& target, const std::optional<QString>& label = std::nullopt);
QString fillScript(const QString& target, const QString& value, const std::optional<QString>& label = std::nullopt);
QString pressKeyScript(const QString& key);
QString scrollScript(const QString& direction, int amount);

/// Whether a planned click or fill looks like sending, paying, deleting and the like.
bool isRiskyAction(const QString& target, const std::optional<QString>& label = std::nullopt,
                   const std::optional<QString>& resolvedElementText = std::nullopt);

/// A snapshot result as short plain text for a model; anything not a JSON object comes back as is.
QString formatCompactSnapshot(const QString& json);

/// `text` as a JSON string literal (quotes included); "\"\"" when it cannot be written.
QString jsonStringLiteral(const QString& text);

} // namespace VornWebPageAgentBridge
