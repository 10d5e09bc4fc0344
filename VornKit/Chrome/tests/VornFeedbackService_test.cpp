/*
 * Tests the feedback service in two ways: the helpers get literal inputs and literal expected
 * results, and the complete send runs against a scripted HTTP server on loopback. In a send the
 * checks run first, then the form fields and screenshots are encoded as a multipart body and
 * posted, and the reply or the failure comes back as a receipt or a VornFeedbackError. The
 * FeedbackExchange tests rebuild the expected body with formFields and buildMultipartBody, so they
 * rely on the direct tests of those helpers for the exact bytes. Tests that fall back to the
 * built-in address first replace the stored defaults and clear the environment variable, because
 * the address lookup reads both.
 */
#include "VornKit/Chrome/VornFeedbackService.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Network/Testing/VornFakeHttpServer.h"
#include "VornKit/Network/Testing/VornScopedEnv.h"
#include "VornKit/Network/VornHttpSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

namespace S = VornFeedbackService;
using Kind = VornFeedbackError::Kind;

// The content is a run of 'p', not a decodable PNG, which is enough where a test needs just an
// exact byte count or a file name.
VornFeedbackScreenshot shot(qsizetype bytes, std::string name = "a.png") {
    return {VornUUID::random(), std::move(name), "image/png", QByteArray(bytes, 'p')};
}

// Passes every check as it stands, so a test can spoil one field and know which rule answered. The
// spaces around the address are deliberate: they must be gone in the form fields, while the check
// has to accept them.
VornFeedbackSubmission valid() {
    VornFeedbackSubmission s;
    s.appName = "Slatehaven";
    s.version = {"1.1.0", "7"};
    s.kind = VornFeedbackKind::bug;
    s.email = " ada@example.com ";
    s.subject = "Export";
    s.message = "The export leaves a column out.";
    return s;
}

TEST(VornFeedbackService, GoldenMultipartBody) {
    // The empty sender_name gets no part in the result. The quote and the line break vanish from
    // the file name, so a"b\n.png is sent as ab.png; left in, they would end the quoted value or
    // the header line early.
    const QByteArray body =
        S::buildMultipartBody("B", {{"type", "bug"}, {"email", "a@b.co"}, {"sender_name", ""}},
                              {{VornUUID::random(), "a\"b\n.png", "image/png", QByteArray("<data>")}});
    // Parts are divided by CRLF, and the closing delimiter has two extra dashes. A lone LF or a
    // missing CRLF after the data would break the multipart format.
    EXPECT_EQ(body, QByteArray("--B\r\nContent-Disposition: form-data; name=\"type\"\r\n\r\nbug\r\n"
                               "--B\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na@b.co\r\n"
                               "--B\r\nContent-Disposition: form-data; name=\"screenshots[]\"; filename=\"ab.png\"\r\n"
                               "Content-Type: image/png\r\n\r\n<data>\r\n--B--\r\n"));
}

TEST(VornFeedbackService, BaseAddressSources) {
    VornScopedMemoryDefaults defaults;
    // A null value stands for an unset variable here, so the fallbacks below are not overruled by
    // the environment the test was started from.
    VornScopedEnv env("TESSARINE_FEEDBACK_BASE_URL", nullptr);
    // Surrounding blanks and the trailing slash are cut, so a path can be appended directly. Plain
    // http is accepted for the loopback address, although it is refused for example.com further
    // down.
    EXPECT_EQ(S::resolvedBaseURL(std::string(" http://127.0.0.1:9/ ")), "http://127.0.0.1:9");
    // A blank argument counts as no argument, and the lookup moves on to the next source.
    EXPECT_EQ(S::resolvedBaseURL(std::string("  ")), S::defaultBaseURL());
    EXPECT_EQ(S::defaultBaseURL(), "https://feedback.invalid");
    defaults.store().setValue(S::baseURLDefaultsKey, "https://stored.example/");
    EXPECT_EQ(S::resolvedBaseURL(std::string(" ")), "https://stored.example");
    // The stored address is still in place, so the next result shows that the environment ranks
    // above it. Being declared after env, this object is destroyed first, which undoes the two
    // changes to the same variable in reverse order.
    VornScopedEnv set("TESSARINE_FEEDBACK_BASE_URL", " https://env.example ");
    EXPECT_EQ(S::resolvedBaseURL(std::nullopt), "https://env.example");
    // Addresses that would send mail and screenshots in the clear, or to another handler, are passed over.
    for (const char* refused : {"http://example.com", "file:///x", "ftp://example.com"}) {
        // A refused argument raises no error: the lookup carries on as if it were absent and ends
        // at the environment's address.
        EXPECT_EQ(S::resolvedBaseURL(std::string(refused)), "https://env.example") << refused;
    }
}

TEST(VornFeedbackService, SlugsAndOperatingSystem) {
    // Blanks and punctuation are dropped, not turned into hyphens, so "New App!" gives "newapp"
    // and "!!!" gives nothing. Letters outside ASCII are kept and lowercased, while the zero-width
    // non-joiner in the Persian name goes. The last row shows that a combining accent stays as it
    // is, with no composition into a single character.
    const std::pair<const char*, const char*> cases[] = {
        {"Slatehaven", "slatehaven"}, {"New App!", "newapp"}, {"!!!", ""}, {"Çizim Stüdyosu 2", "çizimstüdyosu2"},
        {"نقش‌ساز", "نقشساز"},        {"e\u0301t\u00E9", "e\u0301t\u00E9"}};
    for (const auto& [name, slug] : cases) {
        EXPECT_EQ(S::normalizedAppSlug(name), slug) << name;
    }
    const std::string os = S::currentOSDescription();
    // The text differs from machine to machine, so just its shape is tested: something, then a
    // blank and a bracketed part at the end.
    EXPECT_TRUE(os.ends_with(")")) << os;
    EXPECT_NE(os.find(" ("), std::string::npos) << os;
}

TEST(VornFeedbackService, WebPageAddress) {
    VornScopedMemoryDefaults defaults;
    VornScopedEnv env("TESSARINE_FEEDBACK_BASE_URL", nullptr);
    // The base address ends in a slash on purpose; the exact paths expected below would show a
    // double slash if it were not cut.
    const auto url = [](VornLanguage language, const char* app, const char* version) {
        return S::webFeedbackURL(app, {version, "1"}, VornFeedbackKind::newApp, language, std::string("https://fb.example/"));
    };
    const auto tr = url(VornLanguage::tr, "Slatehaven", "1.1.0");
    ASSERT_TRUE(tr);
    // The page name itself is translated for Turkish, not just the language prefix. Portuguese and
    // English share "feedback" and differ in the prefix alone.
    EXPECT_EQ(tr->path(), "/tr/geri-bildirim");
    const QUrlQuery query(*tr);
    EXPECT_EQ(query.queryItemValue("type"), "new_app");
    EXPECT_EQ(query.queryItemValue("source"), "desktop_app");
    EXPECT_EQ(query.queryItemValue("app"), "slatehaven");
    EXPECT_EQ(query.queryItemValue("version"), "1.1.0");
    // Full decoding is requested because the default form may leave some characters
    // percent-encoded, and the comparison is with the plain description.
    EXPECT_EQ(query.queryItemValue("os", QUrl::FullyDecoded).toStdString(), S::currentOSDescription());
    EXPECT_EQ(query.queryItems().first().first, "type");
    EXPECT_EQ(url(VornLanguage::ptBR, "X", "1")->path(), "/pt-BR/feedback");
    EXPECT_EQ(url(VornLanguage::en, "X", "1")->path(), "/en/feedback");
    // A name with an empty slug and an empty version leave their items out of the query
    // altogether, rather than sending them with empty values.
    const QUrlQuery bare(*url(VornLanguage::en, "!!!", ""));
    EXPECT_FALSE(bare.hasQueryItem("app"));
    EXPECT_FALSE(bare.hasQueryItem("version"));

    std::optional<QUrl> opened;
    // With no argument, no variable and no stored value, the built-in address is used. The
    // callback takes the place of the desktop browser and must run before openInBrowser returns,
    // since the result is read on the next line.
    S::openInBrowser("Slatehaven", {"1.1.0", "1"}, VornFeedbackKind::bug, VornLanguage::en, std::nullopt,
                     [&](const QUrl& u) { opened = u; });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->host(), "feedback.invalid");
}

TEST(VornFeedbackService, ChecksRunInOrder) {
    VornScopedMemoryDefaults defaults;
    VornScopedEnv env("TESSARINE_FEEDBACK_BASE_URL", nullptr);
    // Applies one change to a fresh valid submission and returns the first error found, or nothing
    // when the submission passes.
    const auto with = [](auto change) {
        VornFeedbackSubmission s = valid();
        change(s);
        return S::check(s);
    };
    const struct {
        const char* what;
        std::optional<VornFeedbackError> expected;
        std::function<void(VornFeedbackSubmission&)> change;
    } cases[] = {
        {"valid", std::nullopt, [](auto&) {}},
        {"empty form reports the address first", VornFeedbackError::invalidEmail(),
         [](auto& s) { s.email = ""; s.message = ""; }},
        {"four characters", VornFeedbackError::invalidEmail(), [](auto& s) { s.email = "a@.b"; }},
        {"five characters", std::nullopt, [](auto& s) { s.email = " a@b.c "; }},
        {"no dot", VornFeedbackError::invalidEmail(), [](auto& s) { s.email = "ada@example"; }},
        {"nine characters", VornFeedbackError::messageTooShort(), [](auto& s) { s.message = "  123456789 \n"; }},
        {"ten characters", std::nullopt, [](auto& s) { s.message = "1234567890"; }},
        {"ten graphemes", std::nullopt, [](auto& s) { s.message = "e\u0301e\u0301e\u0301e\u0301e\u0301ééééé"; }},
        {"five screenshots", std::nullopt, [](auto& s) { s.screenshots.assign(5, shot(1)); }},
        {"six screenshots", VornFeedbackError::tooManyScreenshots(5), [](auto& s) { s.screenshots.assign(6, shot(1)); }},
        {"exactly the limit", std::nullopt, [](auto& s) { s.screenshots = {shot(5'242'880)}; }},
        {"a byte over", VornFeedbackError::screenshotTooLarge(5), [](auto& s) { s.screenshots = {shot(5'242'881)}; }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(with(c.change), c.expected) << c.what;
    }
}

TEST(VornFeedbackService, FormFields) {
    VornFeedbackSubmission s = valid();
    // Two letters remain after trimming, which is too little to count as a subject. Field 5
    // therefore becomes the program name with the title of the kind, "Slatehaven — Bug Report".
    s.subject = " ab ";
    s.senderName = "  ";
    const auto fields = S::formFields(s);
    // Stops the test on a wrong size, because the loop and the lookups below index up to 10
    // without a check of their own.
    ASSERT_EQ(fields.size(), 11u);
    const char* names[] = {"type", "program_slug", "program_name", "email", "sender_name", "subject",
                           "message", "app_version", "os_info", "locale", "source"};
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(fields[i].first, names[i]);
    }
    EXPECT_EQ(fields[1].second, "slatehaven");
    EXPECT_EQ(fields[3].second, "ada@example.com");
    // A blank sender name keeps its entry here, so the positions stay fixed; buildMultipartBody is
    // what leaves the empty field out of the request.
    EXPECT_EQ(fields[4].second, "");
    EXPECT_EQ(fields[5].second, "Slatehaven — Bug Report");
    s.kind = VornFeedbackKind::newApp;
    s.language = VornLanguage::tr;
    s.subject = "   ";
    const auto idea = S::formFields(s);
    // An idea for a new program does not belong to the running one, so the slug is the fixed
    // "new_app" while the default subject still names Slatehaven.
    EXPECT_EQ(idea[1].second, "new_app");
    EXPECT_EQ(idea[5].second, "Slatehaven — Yeni Program Fikri");
    EXPECT_EQ(idea[9].second, "tr");
}

TEST(VornFeedbackService, ReadsReplies) {
    const std::string thanks = "Thank you! Your feedback has been received.";
    // The 200 and 201 rows give a receipt even if the body is empty, not JSON or not an object. A
    // field that is missing or has the wrong type falls back on its own: the code to VORN-FB-OK,
    // the count to the 2 passed in, the message to the thanks text. An empty message is kept on
    // success, but with status 500 it gives way to "HTTP 500".
    const struct {
        int status;
        QByteArray body;
        std::optional<VornFeedbackReceipt> receipt;
        std::string rejected;
    } cases[] = {
        {200, "", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, ""},
        {201, "not json", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, ""},
        {200, "[1]", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, ""},
        {200, R"({"message":""})", VornFeedbackReceipt{"VORN-FB-OK", 2, ""}, ""},
        {200, R"({"reference_code":"FB-9","attachments_count":3,"message":"Got it"})",
         VornFeedbackReceipt{"FB-9", 3, "Got it"}, ""},
        {200, R"({"reference_code":7,"attachments_count":"3"})", VornFeedbackReceipt{"VORN-FB-OK", 2, thanks}, ""},
        {200, R"({"attachments_count":4.0})", VornFeedbackReceipt{"VORN-FB-OK", 4, thanks}, ""},
        {502, "", std::nullopt, "HTTP 502"},
        {422, R"({"message":"Bad email"})", std::nullopt, "Bad email"},
        {500, R"({"message":""})", std::nullopt, "HTTP 500"},
        {302, "", std::nullopt, "HTTP 302"},
    };
    for (const auto& c : cases) {
        if (c.receipt) {
            EXPECT_EQ(S::readReply(c.status, c.body, 2, VornLanguage::en), *c.receipt) << c.status << " " << c.body.data();
            continue;
        }
        // ADD_FAILURE is reached when readReply returns instead of throwing; without it, a wrongly
        // accepted status would pass unnoticed.
        try {
            S::readReply(c.status, c.body, 2, VornLanguage::en);
            ADD_FAILURE() << c.status;
        } catch (const VornFeedbackError& error) {
            EXPECT_EQ(error.kind(), Kind::serverRejected);
            EXPECT_EQ(error.errorDescription(), c.rejected);
        }
    }
    // The fallback thanks text follows the language passed in.
    EXPECT_EQ(S::readReply(200, "", 0, VornLanguage::tr).message, "Teşekkürler! Geri bildiriminiz bize ulaştı.");
}

TEST(VornFeedbackService, ErrorTexts) {
    // A server's own words come out unchanged in both languages, as the "Nope" row shows; the
    // other rows have a translated sentence with the number, host or reason filled in.
    const struct {
        VornFeedbackError error;
        const char* en;
        const char* tr;
    } cases[] = {
        {VornFeedbackError::tooManyScreenshots(5), "You can attach up to 5 screenshots.",
         "En fazla 5 ekran görüntüsü ekleyebilirsiniz."},
        {VornFeedbackError::screenshotTooLarge(5), "Each screenshot must be smaller than 5 MB.",
         "Her ekran görüntüsü en fazla 5 MB olabilir."},
        {VornFeedbackError::networkFailure("127.0.0.1", "Connection refused"),
         "Could not reach 127.0.0.1 (Connection refused). You can open the feedback page in your browser instead.",
         "127.0.0.1 adresine ulaşılamadı (Connection refused). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."},
        {VornFeedbackError::invalidEmail(), "Please enter a valid email address.",
         "Lütfen geçerli bir e-posta adresi girin."},
        {VornFeedbackError::serverRejected("Nope"), "Nope", "Nope"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.errorDescription(VornLanguage::en), c.en);
        EXPECT_EQ(c.error.errorDescription(VornLanguage::tr), c.tr);
    }
}

TEST(VornFeedbackService, ReadsTheClipboardImage) {
    vornTestApplication();
    QClipboard* clipboard = QApplication::clipboard();
    // These bytes carry a PNG signature but are no valid picture. Getting them back unchanged
    // shows that PNG data on the clipboard is handed on without decoding and encoding it again.
    // The clipboard takes ownership of the QMimeData, so nothing deletes it here.
    auto* raw = new QMimeData;
    raw->setData("image/png", QByteArray("\x89PNG raw bytes"));
    clipboard->setMimeData(raw);
    const auto kept = S::readScreenshotFromPasteboard();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->data, QByteArray("\x89PNG raw bytes"));
    EXPECT_EQ(kept->mimeType, "image/png");
    EXPECT_TRUE(kept->filename.starts_with("clipboard-") && kept->filename.ends_with(".png"));

    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    // This time there is image data but no image/png entry, so the service has to encode the PNG
    // itself; signature and size are compared, as the exact bytes depend on the encoder.
    auto* picture = new QMimeData;
    picture->setImageData(image);
    clipboard->setMimeData(picture);
    const auto encoded = S::readScreenshotFromPasteboard();
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encoded->data.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(encoded->data).size(), QSize(8, 6));

    clipboard->setText("no image");
    EXPECT_FALSE(S::readScreenshotFromPasteboard());
}

// Sends to a scripted server on loopback.
class FeedbackExchange : public testing::Test {
protected:
    void SetUp() override {
        session.setTimeoutScale(0.004); // the 25-second idle time-out becomes 0.1 s
    }
    // The submission is taken by value, so the caller's copy keeps its own base address and can
    // still be used to rebuild the expected body. The outcome holds either the receipt or the
    // error.
    VornFutureOutcome<VornFeedbackReceipt> send(VornFeedbackSubmission s, const QByteArray& base) {
        s.baseURL = base.toStdString();
        return vornOutcome(S::submit(s, session));
    }

    // First of the members: the server and the session need the application, and ctest runs each
    // test alone.
    bool application = (vornTestApplication(), true);
    VornScopedMemoryDefaults defaults;
    VornFakeHttpServer server;
    // Declared after the server, so it is destroyed before the server it talks to.
    VornHttpSession session;
};

TEST_F(FeedbackExchange, SendsTheFormAndReadsTheReceipt) {
    // With an empty body the receipt consists of fallbacks, and its count of 2 is the number of
    // screenshots sent.
    server.enqueue(VornFakeHttpReply::json(200, ""));
    VornFeedbackSubmission s = valid();
    s.senderName = "Ada";
    s.screenshots = {shot(3, "one.png"), shot(4, "two.png")};
    const auto outcome = send(s, server.baseURL());
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, (VornFeedbackReceipt{"VORN-FB-OK", 2, "Thank you! Your feedback has been received."}));
    ASSERT_EQ(server.requests().size(), 1);
    const VornFakeHttpRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), "/api/v1/feedback");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "Tessarine/Slatehaven VornKit");
    const QByteArray contentType = request.header("Content-Type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary=VornFeedback-"));
    // The boundary changes between sends, so it is read back from the header and used to build the
    // expected body.
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    // "VornFeedback-" has 13 characters and 36 more follow, 49 in all.
    EXPECT_EQ(boundary.size(), 13 + 36);
    EXPECT_EQ(request.body, S::buildMultipartBody(boundary.toStdString(), S::formFields(s), s.screenshots));
    // Eleven fields and two screenshots make 13 parts. This needs the sender name set above, as an
    // empty one would be left out and give 12.
    EXPECT_EQ(request.body.count("Content-Disposition: form-data; name=\""), 11 + 2);
    EXPECT_TRUE(request.body.endsWith("--" + boundary + "--\r\n"));
}

TEST_F(FeedbackExchange, ServerAnswersAndFailures) {
    // A present message, even an empty one, means a receipt is expected; nullopt means the
    // server's refusal must arrive as an error with the text in rejected.
    const struct {
        VornFakeHttpReply reply;
        std::optional<std::string> message;
        std::string rejected;
    } cases[] = {
        {VornFakeHttpReply::json(200, R"({"message":""})"), "", ""},
        {VornFakeHttpReply::text(502, ""), std::nullopt, "HTTP 502"},
        {VornFakeHttpReply::json(422, R"({"message":"Bad email"})"), std::nullopt, "Bad email"},
    };
    for (const auto& c : cases) {
        server.enqueue(c.reply);
        const auto outcome = send(valid(), server.baseURL());
        if (c.message) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(outcome.value->message, *c.message);
            continue;
        }
        const auto error = outcome.errorAs<VornFeedbackError>();
        ASSERT_TRUE(error) << c.rejected;
        EXPECT_EQ(error->kind(), Kind::serverRejected);
        EXPECT_EQ(error->detail(), c.rejected);
    }
}

TEST_F(FeedbackExchange, NetworkFailuresNameTheHostAndLeakNothing) {
    QTemporaryDir data;
    // Moves the user data directory into the temporary one, so that files written there during the
    // sends can be searched afterwards.
    VornScopedEnv home("XDG_DATA_HOME", data.path().toUtf8().constData());
    // Static because Qt's message handler is a plain function pointer, and a lambda converts to
    // one only without captures. It outlives the test, hence the clear before each run.
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
    VornFeedbackSubmission s = valid();
    s.email = "secret.sender@example.com";
    s.message = "A private message for the makers only";

    // Two ways to fail: nothing listens on the first address, so the connection is refused, and
    // the second accepts the request but stays silent until the shortened idle time-out. The
    // silent reply is queued once, since just the second send reaches the server.
    const QByteArray closed = "http://127.0.0.1:" + QByteArray::number(VornFakeHttpServer::closedPort());
    VornFakeHttpReply silent = VornFakeHttpReply::json(200, "");
    silent.ending = VornFakeHttpReply::Ending::silent;
    server.enqueue(silent);
    std::vector<std::string> texts;
    for (const QByteArray& base : {closed, server.baseURL()}) {
        const auto outcome = send(s, base);
        const auto error = outcome.errorAs<VornFeedbackError>();
        ASSERT_TRUE(error) << base.data();
        EXPECT_EQ(error->kind(), Kind::networkFailure);
        EXPECT_EQ(error->host(), "127.0.0.1");
        EXPECT_NE(error->errorDescription(VornLanguage::en).find("Could not reach 127.0.0.1 ("), std::string::npos);
        texts.push_back(error->errorDescription());
    }
    // Puts the earlier handler back before the search. From here on, texts gathers the error
    // descriptions, the captured log lines and the contents of the files, and neither the sender's
    // address nor the message may turn up in them.
    qInstallMessageHandler(previous);
    for (const QString& message : messages) {
        texts.push_back(message.toStdString());
    }
    QDirIterator files(data.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        texts.push_back(file.readAll().toStdString());
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find("secret.sender"), std::string::npos) << text;
        EXPECT_EQ(text.find("private message"), std::string::npos) << text;
    }
}

TEST_F(FeedbackExchange, ChecksFailBeforeAnythingIsSent) {
    VornFeedbackSubmission s = valid();
    s.email = "x";
    // The bad address is reported through the same outcome as a network error, so callers have one
    // path for failures. The empty request list proves that the check ran before the post.
    const auto outcome = send(s, server.baseURL());
    ASSERT_TRUE(outcome.errorAs<VornFeedbackError>());
    EXPECT_EQ(outcome.errorAs<VornFeedbackError>()->kind(), Kind::invalidEmail);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
