// The page scripts in headless Chromium on a fixture page: each step's completion value is
// collected in the page and written into it, base64 in an attribute, for --dump-dom to hand back.
#include "VornKit/AI/VornWebPageAgentBridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace bridge = VornWebPageAgentBridge;

namespace {

// A step is either a builder's script (its result collected) or test code run in between.
struct Step {
    QString script;
    bool collect = true;
};

// The result is placed inside `__results.push(...)`, where a trailing semicolon would be a syntax
// error and stop the whole script element. Only one is removed, after trimming: "f();\n" becomes
// "f()".
QString asExpression(const QString& script) {
    QString expression = script.trimmed();
    if (expression.endsWith(u';')) {
        expression.chop(1);
    }
    return expression;
}

// Runs the steps in order on the fixture page; returns each collected result, parsed.
std::vector<nlohmann::json> runInChromium(const std::vector<Step>& steps) {
    QFile fixture(QStringLiteral(SLATEHAVEN_TEST_DATA_DIR "/agent-page.html"));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QString page = QString::fromUtf8(fixture.readAll());
    QString runner = QStringLiteral("<script>\nconst __results = [];\n");
    // All steps land in one script element, so they share the page's globals and run in order. A
    // step with `collect` off is emitted as it stands and may push to `__results` itself, which is
    // how the tests read page state between two builders' scripts.
    for (const Step& step : steps) {
        runner += step.collect ? QStringLiteral("__results.push(") + asExpression(step.script) + QStringLiteral(");\n")
                               : step.script + u'\n';
    }
    // `btoa` takes only characters up to 0xFF, so the JSON is first turned into its UTF-8 bytes: a
    // bullet (U+2022) becomes the three bytes E2 80 A2. The base64 alphabet needs no escaping in
    // an HTML attribute.
    runner += QStringLiteral("document.documentElement.setAttribute('data-results', "
                             "btoa(unescape(encodeURIComponent(JSON.stringify(__results)))));\n</script>\n");
    // Before the closing body tag the fixture's elements are already parsed when the runner
    // starts. The fixture must contain that tag literally, or nothing is inserted and the match
    // below fails.
    page.replace(QStringLiteral("</body>"), runner + QStringLiteral("</body>"));

    // Declared before the process, so it is destroyed after it: the page and the browser profile
    // are removed only once QProcess has ended its child.
    QTemporaryDir folder;
    const QString path = folder.filePath("page.html");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(page.toUtf8());
    out.close();

    QProcess chromium;
    chromium.start(QStandardPaths::findExecutable("chromium"),
                   {"--headless", "--no-sandbox", "--disable-gpu", "--user-data-dir=" + folder.filePath("profile"),
                    "--dump-dom", "file://" + path});
    // A function that returns a value cannot use the ASSERT macros, so a failure here is recorded
    // and the code goes on.
    EXPECT_TRUE(chromium.waitForFinished(60000));
    const QString dom = QString::fromUtf8(chromium.readAllStandardOutput());
    // The backslash keeps the parenthesis and quote from ending the raw string early; the pattern
    // still means a plain quote. The dump also holds the runner's own source, but there the
    // attribute name is followed by an apostrophe, not by an equals sign, so it cannot match.
    const QRegularExpressionMatch match = QRegularExpression(R"(data-results="([A-Za-z0-9+/=]*)\")").match(dom);
    EXPECT_TRUE(match.hasMatch()) << dom.left(2000).toStdString();
    const QByteArray json = QByteArray::fromBase64(match.captured(1).toLatin1());
    std::vector<nlohmann::json> results;
    for (const nlohmann::json& item : nlohmann::json::parse(json.toStdString(), nullptr, false)) {
        // A string result is taken as JSON text and parsed a second time; objects and arrays pass
        // through unchanged. With exceptions off, text that is not JSON gives a discarded value
        // instead of a throw.
        results.push_back(item.is_string() ? nlohmann::json::parse(item.get<std::string>(), nullptr, false) : item);
    }
    return results;
}

class WebPageScriptsInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so `runInChromium` is not reached
        // without a browser.
        if (QStandardPaths::findExecutable("chromium").isEmpty()) {
            GTEST_SKIP() << "chromium is not installed";
        }
    }
};

} // namespace

TEST_F(WebPageScriptsInBrowser, SnapshotsDiffsAndTargets) {
    const auto results = runInChromium({
        {bridge::snapshotScript(50, 2000, "menus", true)}, // new address: a full result
        {bridge::snapshotScript(50, 2000, "all", true)},
        {bridge::snapshotScript(50, 2000, "all", true)},
        {bridge::inspectTargetScript("text=Save")},
        {bridge::clickScript("@3")},
        {"window.__vornRefMap.get('@e3').remove();", false},
        {bridge::clickScript("@3")},
    });
    // Seven steps, one of them not collected, leave six results, so `results[5]` is the second
    // click. The assertion also guards the indexing below.
    ASSERT_EQ(results.size(), 6u);
    const nlohmann::json& full = results[0];
    EXPECT_EQ(full["isDiff"], false);
    EXPECT_EQ(full["title"], "Agent fixture");
    // The filled password must appear only as bullets. The numbers matter later: `@3` in the click
    // steps is the element listed here as `@e3`.
    const std::vector<std::string> expected = {
        "@e1 [a] \"Home\"",
        "@e2 [button] \"Save all drafts\"",
        "@e3 [button] \"Cancel\"",
        "@e4 [button] \"Save\"",
        "@e5 [input:password] \"Password\" val=\"••••\"",
        "@e6 [input:password] \"Repeat password\"",
        "@e7 [input:text] val=\"Ada Lovelace\"",
        "@e8 [textarea] \"Note\"",
        "@e9 [button] \"Locked\" (disabled)",
    };
    EXPECT_EQ(full["elements"].get<std::vector<std::string>>(), expected);
    EXPECT_EQ(full["nodeCount"], 9);
    // "Account" with its line break is 8 characters and the sentence 25, together 33; what follows
    // is not compared.
    EXPECT_EQ(full["text"].get<std::string>().substr(0, 33), "Account\nSettings for the account.");
    // "menus" lists what "all" lists: the next diff is unchanged, and so is the one after.
    for (int i : {1, 2}) {
        EXPECT_EQ(results[i]["isDiff"], true);
        EXPECT_EQ(results[i]["unchanged"], true);
    }
    EXPECT_EQ(bridge::formatCompactSnapshot(QString::fromStdString(results[2].dump())).count(u'\n'), 1);
    // `text=Save` has to pick the button with exactly that text, although "Save all drafts"
    // contains it and is listed earlier.
    EXPECT_EQ(results[3]["tag"], "button");
    EXPECT_EQ(results[3]["label"], "save-exact Save");
    EXPECT_EQ(results[4], nlohmann::json({{"ok", true}, {"clicked", "Cancel"}}));
    // Once its element is removed, the reference must fail rather than fall to another button.
    EXPECT_EQ(results[5], nlohmann::json({{"ok", false}, {"error", "Target not found: @3"}}));
}

TEST_F(WebPageScriptsInBrowser, FillKeepsTheValueAndRunsNothingOfIt) {
    // Each part would break out of an unescaped script in its own way: the quote and parenthesis
    // end the string and the call, the line break cuts the literal, and the closing script tag
    // ends the element for the HTML parser whatever the JavaScript quoting.
    const QString hostile = QStringLiteral("\"); window.__ran = 1; (\"\\ 'x'\nnext line") + QChar(0x2028) +
                            QStringLiteral("</script><script>window.__ran = 2</script>");
    const auto results = runInChromium({
        {bridge::fillScript("#note", hostile, QString())},
        {"__results.push({ ring: document.getElementById('__vornAgentHighlightRing').textContent, "
         "value: document.getElementById('note').value, ran: typeof window.__ran });",
         false},
        {bridge::fillScript("#name", "Grace")},
        {"__results.push({ value: document.getElementById('name').value });", false},
    });
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]["ok"], true);
    EXPECT_EQ(results[0]["mode"], "textarea");
    // QString and JavaScript both count UTF-16 units, so the two lengths compare directly.
    EXPECT_EQ(results[0]["length"], hostile.size());
    EXPECT_EQ(results[1]["ring"], "AI · Draft");
    EXPECT_EQ(results[1]["value"], hostile.toStdString());
    // Still undefined means that neither assignment hidden in the value ran.
    EXPECT_EQ(results[1]["ran"], "undefined");
    EXPECT_EQ(results[2]["mode"], "input");
    EXPECT_EQ(results[3]["value"], "Grace");
}

TEST_F(WebPageScriptsInBrowser, TextKeysAndScrolling) {
    const auto results = runInChromium({
        {"document.querySelector('main').style.cssText = 'display:block;height:100px;overflow:auto';"
         "document.querySelector('main').insertAdjacentHTML('beforeend', '<div style=\"height:2000px\">tall</div>');"
         "window.__keys = []; document.addEventListener('keydown', (e) => __keys.push(e.type + ':' + e.key + ':' + e.code));"
         "document.addEventListener('keyup', (e) => __keys.push(e.type + ':' + e.key));",
         false},
        {bridge::extractTextScript(500)},
        {bridge::pressKeyScript("Enter")},
        {"__results.push(window.__keys);", false},
        {bridge::scrollScript("Bottom", 100)},
        {bridge::scrollScript("top", 100)},
        {bridge::scrollScript("sideways", 100)},
        {bridge::inspectTargetScript("#nothing-here")},
    });
    // Eight steps, of which the first only prepares the page: it makes `main` a 100-pixel scroller
    // over 2000 pixels of content and records key events.
    ASSERT_EQ(results.size(), 7u);
    EXPECT_EQ(results[0]["title"], "Agent fixture");
    EXPECT_EQ(results[0]["text"].get<std::string>().rfind("Account\nSettings for the account.", 0), 0u);
    EXPECT_EQ(results[1], nlohmann::json({{"ok", true}, {"key", "Enter"}}));
    EXPECT_EQ(results[2], nlohmann::json({"keydown:Enter:Enter", "keyup:Enter"}));
    // The direction is passed as "Bottom" and comes back in lower case.
    EXPECT_EQ(results[3], nlohmann::json({{"ok", true}, {"direction", "bottom"}, {"progressPercent", 100}}));
    EXPECT_EQ(results[4]["progressPercent"], 0);
    EXPECT_EQ(results[5]["direction"], "sideways");
    // The step before scrolled to the top, so a value above 0 shows that an unknown direction
    // still moved the page.
    EXPECT_GT(results[5]["progressPercent"].get<int>(), 0);
    EXPECT_EQ(results[6], nlohmann::json({{"ok", false}, {"found", false}, {"label", ""}}));
}
