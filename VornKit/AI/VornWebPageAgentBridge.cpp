/*
 * Builds the scripts an agent runs in a page, and on the host side judges planned actions and
 * shortens snapshot results. Each script builder limits its numbers, quotes its strings and passes
 * them to `wrap`, which puts them as constants ahead of a shared body and the action's own body
 * from the resources. The risk check works on words alone and neither runs nor blocks anything;
 * acting on its answer is left to the caller. The snapshot formatter reads JSON leniently: a
 * missing or wrongly typed field falls back to a default and does not fail the whole text.
 */
#include "VornKit/AI/VornWebPageAgentBridge.h"

#include "VornKit/Foundation/VornJSONWriter.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>

namespace VornWebPageAgentBridge {
namespace {

QString body(const char* name) {
    // Compiled in; a missing resource is a build fault, not something a caller can meet.
    QFile file(QStringLiteral(":/vorn/AgentScripts/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("agent script %s is missing from the resources", name);
    }
    return QString::fromUtf8(file.readAll());
}

const QString& commonBody() {
    // Read on first use and kept for the life of the process; the action bodies are read again for
    // each script.
    static const QString common = body("common.js");
    return common;
}

QString wrap(const QStringList& constants, const char* name) {
    // "use strict" counts only as the first statement of the function, so the constants must come
    // after it. The function scope keeps them out of the page's globals and lets a script run
    // again without redeclaring them.
    QString script = QStringLiteral("(function () {\n\"use strict\";\n");
    for (const QString& constant : constants) {
        script += QStringLiteral("const ") + constant + QStringLiteral(";\n");
    }
    script += commonBody();
    script += body(name);
    script += QStringLiteral("})();\n");
    return script;
}

// `value` goes into the script as source text, unquoted. A string from a caller must come through
// `text`, which makes it a literal first.
QString constant(const char* name, const QString& value) { return QLatin1String(name) + QStringLiteral(" = ") + value; }
QString constant(const char* name, int value) { return constant(name, QString::number(value)); }
QString text(const char* name, const QString& value) { return constant(name, jsonStringLiteral(value)); }

// Entries must be lower case, since they are compared with lowered text. toLower turns "KALDIR"
// into "kaldir", so the dotted spelling is listed beside "kaldır". Keep the size equal to the
// number of entries: a spare slot is a null pointer, read as an empty word that would match any
// "=".
constexpr std::array<const char*, 27> riskyButtonPatterns = {
    "send",     "gönder",  "gonder",   "reply",   "yanıtla", "pay",      "öde",
    "ode",      "checkout", "buy",     "satın al", "satin al", "purchase", "order",
    "sipariş",  "delete",  "sil",      "remove",  "kaldır",  "kaldir",   "block",
    "engelle",  "report",  "şikayet",  "transfer", "confirm payment", "onayla ve öde",
};
// Found anywhere in the text, with no word boundary, because they are pieces of markup or
// selectors.
constexpr std::array<const char*, 6> sendMarkers = {
    "data-testid=\"send\"", "data-icon=\"send\"", "aria-label=\"send\"", "aria-label=\"gönder\"",
    "send-button",          "message-send",
};

QString stringField(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Fractions are dropped, so 12.7 gives 12. Floats outside ±9.0e15, and NaN, give the fallback,
// because casting a double that qint64 cannot hold is undefined. Unsigned values are capped at
// INT64_MAX.
qint64 numberField(const nlohmann::json& object, const char* key, qint64 fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return fallback;
    }
    if (found->is_number_float()) {
        const double value = found->get<double>();
        return value > -9.0e15 && value < 9.0e15 ? static_cast<qint64>(value) : fallback;
    }
    return found->is_number_unsigned() ? static_cast<qint64>(std::min<quint64>(found->get<quint64>(), INT64_MAX))
                                       : found->get<qint64>();
}

// Items that are not strings are kept as their JSON text, so the number of lines equals the
// array's length and the counts printed from it hold.
QStringList linesField(const nlohmann::json& object, const char* key) {
    QStringList lines;
    const auto found = object.find(key);
    if (found != object.end() && found->is_array()) {
        for (const nlohmann::json& item : *found) {
            lines.append(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                          : QString::fromStdString(item.dump()));
        }
    }
    return lines;
}

// Only a JSON true counts; 1 or "true" reads as false.
bool flag(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

QString jsonStringLiteral(const QString& text) {
    try {
        // The text is written as a one-element array and the brackets are cut off: ["down"]
        // becomes "down" with its quotes.
        const std::string array = VornJSON::write(nlohmann::ordered_json::array({text.toStdString()}));
        return QString::fromStdString(array.substr(1, array.size() - 2));
    } catch (...) {
        return QStringLiteral("\"\"");
    }
}

QString snapshotScript(int maxNodes, int maxTextChars, const QString& mode, bool diff) {
    // Out-of-range limits are moved to the nearest bound, not refused: 5 nodes becomes 10, and 500
    // becomes 200.
    return wrap({constant("MAX_NODES", std::clamp(maxNodes, 10, 200)),
                 constant("MAX_TEXT", std::clamp(maxTextChars, 400, 16000)), text("MODE", mode),
                 constant("DIFF", diff ? QStringLiteral("true") : QStringLiteral("false"))},
                "snapshot.js");
}

QString extractTextScript(int maxChars) {
    return wrap({constant("MAX", std::clamp(maxChars, 500, 20000))}, "extract-text.js");
}

QString inspectTargetScript(const QString& target) { return wrap({text("TARGET", target)}, "inspect.js"); }

QString clickScript(const QString& target, const std::optional<QString>& label) {
    // A missing label is passed as an empty string, so BADGE is defined in either case.
    return wrap({text("TARGET", target), text("BADGE", label.value_or(QString()))}, "click.js");
}

QString fillScript(const QString& target, const QString& value, const std::optional<QString>& label) {
    // "Draft" stands in only for an absent label; one given as an empty string stays empty.
    return wrap({text("TARGET", target), text("VALUE", value), text("BADGE", label.value_or(QStringLiteral("Draft")))},
                "fill.js");
}

QString pressKeyScript(const QString& key) { return wrap({text("KEY", key)}, "press-key.js"); }

QString scrollScript(const QString& direction, int amount) {
    // scrollScript("Down", 5000) yields DIR = "down" and PX = 3000. A negative amount becomes 80
    // and does not reverse the direction.
    return wrap({text("DIR", direction.toLower()), constant("PX", std::clamp(amount, 80, 3000))}, "scroll.js");
}

bool isRiskyAction(const QString& target, const std::optional<QString>& label,
                   const std::optional<QString>& resolvedElementText) {
    // QString::toLower folds the whole of Unicode, so "Gönder" and "GÖNDER" meet "gönder".
    const QString joined =
        (target + u' ' + label.value_or(QString()) + u' ' + resolvedElementText.value_or(QString())).toLower().trimmed();
    // The trim removes the spaces that absent parts leave behind; without it a lone "pay" would
    // not equal its pattern, and blank input would not be empty here.
    if (joined.isEmpty()) {
        return false;
    }
    for (const char* marker : sendMarkers) {
        if (joined.contains(QString::fromUtf8(marker))) {
            return true;
        }
    }
    for (const char* pattern : riskyButtonPatterns) {
        const QString word = QString::fromUtf8(pattern);
        // A pattern must stand as a word between spaces or at an end of the text, follow "=", or
        // sit in quotes. "#submit" with the label "Pay now" becomes "#submit pay now" and matches
        // " pay "; "#payload" alone does not match. After "=" the end is left open, so
        // "[name=buy]" counts.
        if (joined == word || joined.contains(u' ' + word + u' ') || joined.startsWith(word + u' ') ||
            joined.endsWith(u' ' + word) || joined.contains(u'=' + word) || joined.contains(u'"' + word + u'"')) {
            return true;
        }
    }
    return false;
}

QString formatCompactSnapshot(const QString& json) {
    const nlohmann::json root = nlohmann::json::parse(json.toStdString(), nullptr, false);
    if (!root.is_object()) {
        return json;
    }
    QString title = stringField(root, "title");
    if (title.isEmpty()) {
        title = QStringLiteral("(untitled)");
    }
    const QString address = stringField(root, "url");
    QStringList lines;
    if (flag(root, "isDiff")) {
        // "unchanged" is read only for a diff; a full snapshot that carries it is still printed in
        // full.
        if (flag(root, "unchanged")) {
            return QStringLiteral("PAGE (DIFF · UNCHANGED): ") + title + QStringLiteral(" | ") + address +
                   QStringLiteral("\nNo changes since previous snapshot.");
        }
        // With nodeCount 40, two added elements and removedCount 3, the header ends in "[total
        // refs: 40, +2/-3]". Without nodeCount the total falls back to the number added, and a
        // missing removedCount prints as 0.
        const QStringList added = linesField(root, "addedElements");
        // One pass of arg: a "%" in the title or address is text, not a place for a number.
        lines.append(QStringLiteral("PAGE (DIFF): %1 | %2 [total refs: %3, +%4/-%5]")
                         .arg(title, address, QString::number(numberField(root, "nodeCount", added.size())),
                              QString::number(added.size()), QString::number(numberField(root, "removedCount", 0))));
        // Empty sections are left out with their headings, so a heading is followed by content.
        if (!added.isEmpty()) {
            lines.append(QStringLiteral("NEW REFS (%1):").arg(added.size()));
            lines.append(added);
        }
        const QString addedText = stringField(root, "addedText");
        if (!addedText.isEmpty()) {
            lines.append(QStringLiteral("NEW CONTENT:"));
            lines.append(addedText);
        }
    } else {
        // Joined with +, so a "%" in the title or address needs no care here.
        lines.append(QStringLiteral("PAGE: ") + title + QStringLiteral(" | ") + address);
        const QStringList elements = linesField(root, "elements");
        if (!elements.isEmpty()) {
            lines.append(QStringLiteral("REFS (%1):").arg(elements.size()));
            lines.append(elements);
        }
        const QString pageText = stringField(root, "text");
        if (!pageText.isEmpty()) {
            lines.append(QStringLiteral("CONTENT:"));
            lines.append(pageText);
        }
    }
    return lines.join(u'\n');
}

} // namespace VornWebPageAgentBridge
