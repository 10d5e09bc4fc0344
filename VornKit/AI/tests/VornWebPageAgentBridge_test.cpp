// The page-script builders' constants and clamps, the risky-action check and the compact snapshot
// text.
#include "VornKit/AI/VornWebPageAgentBridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace bridge = VornWebPageAgentBridge;

namespace {

// The text after "const NAME = " up to the end of its line.
QString constantOf(const QString& script, const QString& name) {
    // The multiline option lets ^ and $ match at each line of the script. The name goes into the
    // pattern unescaped, so it must be a plain identifier.
    const QRegularExpression pattern(QStringLiteral("^const ") + name + QStringLiteral(" = (.*);$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(script);
    // The marker makes a constant that was renamed or dropped show up as a readable mismatch, not
    // as an empty string that could pass for a value.
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<missing>");
}

} // namespace

TEST(WebPageAgentScripts, NumbersAreClampedIntoTheirRanges) {
    struct Case {
        QString script;
        QString name;
        QString expected;
    };
    // Each range is tried from below and above: nodes 10 to 200, snapshot text 400 to 16000,
    // extracted text 500 to 20000 and scroll distance 80 to 3000. The direction is lower-cased.
    // Filling shows the "Draft" badge by default, and a null string turns it into an empty one.
    const Case cases[] = {
        {bridge::snapshotScript(5, 100, "all", false), "MAX_NODES", "10"},
        {bridge::snapshotScript(500, 99999, "all", false), "MAX_NODES", "200"},
        {bridge::snapshotScript(5, 100, "all", false), "MAX_TEXT", "400"},
        {bridge::snapshotScript(500, 99999, "all", false), "MAX_TEXT", "16000"},
        {bridge::snapshotScript(50, 800, "forms", true), "DIFF", "true"},
        {bridge::snapshotScript(50, 800, "forms", false), "DIFF", "false"},
        {bridge::extractTextScript(0), "MAX", "500"},
        {bridge::extractTextScript(123456), "MAX", "20000"},
        {bridge::scrollScript("Down", 10), "PX", "80"},
        {bridge::scrollScript("Down", 10000), "PX", "3000"},
        {bridge::scrollScript("UP", 200), "DIR", "\"up\""},
        {bridge::clickScript("@e1"), "BADGE", "\"\""},
        {bridge::fillScript("@e1", "x"), "BADGE", "\"Draft\""},
        {bridge::fillScript("@e1", "x", QString()), "BADGE", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(constantOf(c.script, c.name), c.expected) << c.name.toStdString();
    }
}

// The script has to be one call expression, because evaluating it then yields the JSON string that
// the function returns. Code after the closing call could replace that result.
TEST(WebPageAgentScripts, EveryBuilderIsOneInvokedFunctionEndingInItsResult) {
    const QString scripts[] = {
        bridge::snapshotScript(50, 800, "all", false), bridge::extractTextScript(900), bridge::inspectTargetScript("a"),
        bridge::clickScript("a"), bridge::fillScript("a", "b"), bridge::pressKeyScript("Enter"),
        bridge::scrollScript("down", 300),
    };
    for (const QString& script : scripts) {
        EXPECT_TRUE(script.startsWith("(function () {"));
        EXPECT_TRUE(script.endsWith("})();\n"));
        EXPECT_TRUE(script.contains("return JSON.stringify("));
    }
}

TEST(WebPageAgentScripts, HostileTextStaysOneStringConstant) {
    // Unescaped, the first quote would close the constant and the rest would run as code. The
    // backslash and the line break would each change or break the literal too.
    const QString hostile = QStringLiteral("\"); alert(1); (\"\\ back\nline") + QChar(0x2028) + QStringLiteral("end");
    const QString literal = bridge::jsonStringLiteral(hostile);
    // Quotes and backslashes gain a backslash and the line break becomes \n, while U+2028 stays as
    // it is.
    EXPECT_EQ(literal, QStringLiteral("\"\\\"); alert(1); (\\\"\\\\ back\\nline") + QChar(0x2028) +
                           QStringLiteral("end\""));
    const QString script = bridge::fillScript("#field", hostile, "Draft");
    EXPECT_EQ(constantOf(script, "VALUE"), literal);
    // Nothing of the value reaches the script outside its constant.
    EXPECT_EQ(script.count("alert(1)"), 1);
    // U+2028 ends a line for QRegularExpression but is a legal character in a JS string literal;
    // check that no raw line break slipped in.
    EXPECT_FALSE(literal.contains(u'\n'));
    // A null string still gives a pair of quotes, so the script line built from it remains valid.
    EXPECT_EQ(bridge::jsonStringLiteral(QString()), "\"\"");
}

TEST(WebPageAgentScripts, RiskyActions) {
    struct Case {
        QString target;
        std::optional<QString> label;
        std::optional<QString> resolved;
        bool risky;
    };
    // Words count as whole words and in any case, in English and Turkish: "div.send-button" is
    // risky, but "sender" and "ordered items" are not. "payment" alone isn't enough, while
    // "confirm payment" is. A reference such as @e4 says nothing by itself, so the label and the
    // resolved text are looked at as well. Blank input is not risky.
    const Case cases[] = {
        {"Send", {}, {}, true},
        {"send message", {}, {}, true},
        {"click pay", {}, {}, true},
        {"order=delete", {}, {}, true},
        {"button \"sil\"", {}, {}, true},
        {"[aria-label=\"Gönder\"]", {}, {}, true},
        {"confirm payment", {}, {}, true},
        {"@e4", QString("Reply"), {}, true},
        {"@e4", {}, QString("SATIN AL"), true},
        {"div.send-button", {}, {}, true},
        {"sender", {}, {}, false},
        {"payment details", {}, {}, false},
        {"ordered items", {}, {}, false},
        {"", {}, {}, false},
        {"  ", QString(""), QString("\n"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bridge::isRiskyAction(c.target, c.label, c.resolved), c.risky) << c.target.toStdString();
    }
}

// Filling the header with chained QString::arg calls would take a "%1" or "%2F" inside an inserted
// title or address for a placeholder and put the next value there. Each text is tried in both
// places, because the order of filling decides which one gets damaged.
TEST(WebPageAgentScripts, CompactSnapshotKeepsPercentSignsOfTitleAndAddress) {
    // Addresses carry percent escapes; a title may hold anything.
    for (const QString& text : {QStringLiteral("https://a.test/?next=%2Fhome%3Dx"), QStringLiteral("%1 of %2"),
                               QStringLiteral("100%% sure"), QStringLiteral("50% off"), QStringLiteral("%")}) {
        for (const bool inTitle : {true, false}) {
            const QString title = inTitle ? text : QStringLiteral("T");
            const QString address = inTitle ? QStringLiteral("u") : text;
            // One added element and three removed give "+1/-3", while the total of 12 comes from
            // nodeCount and not from the list.
            const nlohmann::json page = {{"isDiff", true},
                                         {"title", title.toStdString()},
                                         {"url", address.toStdString()},
                                         {"nodeCount", 12},
                                         {"addedElements", {"@e12 [a]"}},
                                         {"removedCount", 3}};
            // Only the first line is compared, since the new references follow below it.
            const QString header = bridge::formatCompactSnapshot(QString::fromStdString(page.dump())).section(u'\n', 0, 0);
            EXPECT_EQ(header.toStdString(),
                      ("PAGE (DIFF): " + title + " | " + address + " [total refs: 12, +1/-3]").toStdString());
        }
    }
}

TEST(WebPageAgentScripts, CompactSnapshotForms) {
    struct Case {
        QString json;
        QString expected;
    };
    // An unchanged page gives a fixed sentence without counts. A diff with no nodeCount shows the
    // number of added elements as its total, here 2, and counts a missing removal as 0. An empty
    // or missing title becomes "(untitled)" in a diff, and sections with nothing in them are left
    // out. Input that isn't a JSON object, such as "[1,2]" or an empty string, comes back
    // unchanged.
    const Case cases[] = {
        {R"({"ok":true,"isDiff":true,"unchanged":true,"title":"Inbox","url":"https://a.test/"})",
         "PAGE (DIFF · UNCHANGED): Inbox | https://a.test/\nNo changes since previous snapshot."},
        {R"({"isDiff":true,"unchanged":false,"title":"","url":"u","nodeCount":7,"addedElements":["@e7 [button] \"Go\""],"removedCount":2,"addedText":"Hello"})",
         "PAGE (DIFF): (untitled) | u [total refs: 7, +1/-2]\nNEW REFS (1):\n@e7 [button] \"Go\"\nNEW CONTENT:\nHello"},
        {R"({"isDiff":true,"addedElements":["a","b"]})", "PAGE (DIFF): (untitled) |  [total refs: 2, +2/-0]\nNEW REFS (2):\na\nb"},
        {R"({"ok":true,"isDiff":false,"title":"T","url":"u","nodeCount":1,"elements":["@e1 [a] \"Home\""],"text":"Body\nMore"})",
         "PAGE: T | u\nREFS (1):\n@e1 [a] \"Home\"\nCONTENT:\nBody\nMore"},
        {R"({"title":"T"})", "PAGE: T | "},
        {"not json", "not json"},
        {"[1,2]", "[1,2]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bridge::formatCompactSnapshot(c.json), c.expected) << c.json.toStdString();
    }
}
