/*
 * Exercises the feedback form on three levels: the state behind it, the sheet widget on top of
 * that state, and the button that opens the web page. Services are swapped for lambdas that count,
 * record or answer from fixture fields, so a test sets a field, calls the state or clicks a part,
 * and reads the result. A send stays pending until the test completes the promise and runs the
 * event loop, which leaves room to look at the state in between. The fixtures ask for the
 * application before they build the state or the sheet.
 */
#include "VornKit/Chrome/VornFeedbackButton.h"
#include "VornKit/Chrome/VornFeedbackSheet.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Shot = std::optional<VornFeedbackScreenshot>;

QString english(const VornFeedbackError& error) { return QString::fromStdString(error.errorDescription()); }

// A real encoded picture, needed where a thumbnail is decoded from it; the runs of 'x' used
// elsewhere serve for size rules alone.
QByteArray png(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A sheet state on a fake clipboard, picker and submitter.
struct Fixture {
    // The languages set here stay out of the settings file.
    const VornScopedMemoryDefaults settings;
    // The settings member is initialised before this body, so it is already in place when the
    // language is set. The lambdas hold this and read the fields when called, so a test can change
    // clipboard or picked between two actions.
    Fixture() {
        vornTestApplication();
        VornLanguages::setCurrent(VornLanguage::en);
        VornFeedbackSheetState::Services services;
        // Counts the reads so that a test can tell a refused paste from one that looked and found
        // nothing.
        services.clipboard = [this]() -> Shot {
            ++clipboardReads;
            return clipboard;
        };
        services.picker = [this]() -> std::optional<QStringList> { return picked; };
        // Each send gets its own promise, already started but without a result, so the state
        // remains in its sending phase. A later send replaces the field; a test that needs the
        // earlier promise must keep its own pointer.
        services.submitter = [this](const VornFeedbackSubmission& submission) {
            sent.push_back(submission);
            promise = std::make_shared<QPromise<VornFeedbackReceipt>>();
            promise->start();
            return promise->future();
        };
        services.opener = [this](const QUrl& url) { opened.push_back(url); };
        state = std::make_unique<VornFeedbackSheetState>(
            VornFeedbackSheetState::Inputs{"Slatehaven", {"1.1.0", "3"}, VornLanguage::en, std::nullopt}, services);
    }
    // Writes a file of the given size and returns its full path. The content is not an image, so a
    // type reported for it can come from the name alone.
    QString file(const QString& name, qsizetype bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(bytes, 'x'));
        return out.fileName();
    }
    // Every round makes a new id, so the screenshots can be told apart. The last one stays on the
    // fake clipboard afterwards, and a test that wants it empty must reset it.
    void attach(int count) {
        for (int i = 0; i < count; ++i) {
            clipboard = VornFeedbackScreenshot{VornUUID::random(), "c.png", "image/png", png({40, 30})};
            state->pasteFromClipboard();
        }
    }
    // The event loop has to run after the promise is finished, so that the state can take in the
    // result before the test looks at it.
    void answer(const VornFeedbackReceipt& receipt) {
        promise->addResult(receipt);
        promise->finish();
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    Shot clipboard;
    int clipboardReads = 0;
    std::optional<QStringList> picked;
    std::vector<VornFeedbackSubmission> sent;
    std::vector<QUrl> opened;
    std::shared_ptr<QPromise<VornFeedbackReceipt>> promise;
    // Declared last, so it is destroyed before the fields its services refer to.
    std::unique_ptr<VornFeedbackSheetState> state;
};

TEST(VornFeedbackSheetState, StartsEmptyWithTheFeatureKind) {
    Fixture f;
    EXPECT_EQ(f.state->kind(), VornFeedbackKind::feature);
    EXPECT_TRUE(f.state->email().isEmpty() && f.state->message().isEmpty());
    EXPECT_TRUE(f.state->screenshots().empty());
    EXPECT_FALSE(f.state->errorMessage() || f.state->statusHint() || f.state->receipt() || f.state->isSubmitting());
}

TEST(VornFeedbackSheetState, PastingFromTheClipboard) {
    Fixture f;
    f.state->pasteFromClipboard(); // nothing there
    // An empty clipboard gives a hint, not an error. Comparing the first 30 characters leaves the
    // rest of the sentence free to change.
    EXPECT_EQ(f.state->statusHint()->left(30), "No image found on the clipboar");
    EXPECT_FALSE(f.state->errorMessage());

    // One byte above 5 * 1024 * 1024 = 5'242'880: the paste is refused and nothing is attached.
    f.clipboard = VornFeedbackScreenshot{VornUUID::random(), "big.png", "image/png", QByteArray(5'242'881, 'x')};
    f.state->pasteFromClipboard();
    EXPECT_EQ(f.state->errorMessage(), english(VornFeedbackError::screenshotTooLarge(5)));
    EXPECT_TRUE(f.state->screenshots().empty());
    f.state->pasteFromClipboard();
    f.clipboard->data.chop(1); // exactly the limit
    f.clipboard = VornFeedbackScreenshot{VornUUID::random(), "max.png", "image/png", QByteArray(5'242'880, 'x')};
    f.state->pasteFromClipboard();
    // A paste that succeeds also clears the error left by the one before.
    EXPECT_FALSE(f.state->errorMessage());
    EXPECT_EQ(f.state->statusHint(), "Screenshot pasted from clipboard.");
    EXPECT_EQ(f.state->screenshots().size(), 1u);
    EXPECT_TRUE(f.state->thumbnail(f.state->screenshots()[0].id).isNull()); // no picture, still attached

    // One is attached already, so four more reach the limit of five.
    f.attach(4);
    const int reads = f.clipboardReads;
    f.clipboard.reset();
    f.state->pasteFromClipboard(); // five attached: the clipboard is not even read
    EXPECT_EQ(f.clipboardReads, reads);
    EXPECT_EQ(f.state->errorMessage(), "You can attach up to 5 screenshots.");
    // The refusal at the limit sets the error but leaves the hint of the last good paste, so both
    // are present at once.
    EXPECT_EQ(f.state->statusHint(), "Screenshot pasted from clipboard.");
    EXPECT_EQ(f.state->screenshots().size(), 5u);
    // Index 1 is the first real picture, as index 0 holds the undecodable bytes. Its 40 by 30
    // pixels give a thumbnail of 112 by 68, measured in device-independent units so that the
    // screen's scale does not matter.
    const QImage thumb = f.state->thumbnail(f.state->screenshots()[1].id);
    EXPECT_EQ(thumb.deviceIndependentSize(), QSizeF(112, 68));

    f.state->pasteFromClipboard(); // a later paste with no image clears the error and leaves the hint
    // With four left, the next paste gets past the limit, finds the clipboard empty, clears the
    // error and puts up the no-image hint.
    f.state->removeScreenshot(f.state->screenshots()[0].id);
    f.state->pasteFromClipboard();
    EXPECT_FALSE(f.state->errorMessage());
    EXPECT_EQ(f.state->statusHint()->left(8), "No image");
}

TEST(VornFeedbackSheetState, PickingFiles) {
    Fixture f;
    f.attach(3);
    // Three are attached, so there is room for two of these four. The first two are taken in the
    // order picked, and the rest are left out with the limit error.
    f.picked = QStringList{f.file("a.png", 10), f.file("b.webp", 10), f.file("c.gif", 10), f.file("d.png", 10)};
    f.state->pickScreenshotsFromDisk();
    ASSERT_EQ(f.state->screenshots().size(), 5u);
    EXPECT_EQ(f.state->screenshots()[3].filename, "a.png");
    EXPECT_EQ(f.state->screenshots()[4].mimeType, "image/webp");
    EXPECT_EQ(f.state->errorMessage(), "You can attach up to 5 screenshots.");

    Fixture g;
    // One bad file does not end the pick: the huge one sets the size error, the missing and the
    // empty one are passed over, and X.JPG is still attached. The error survives that later
    // success.
    g.picked = QStringList{g.file("huge.png", 6 * 1024 * 1024), g.dir.filePath("missing.png"), g.file("empty.png", 0),
                           g.file("X.JPG", 1024 * 1024)};
    g.state->pickScreenshotsFromDisk();
    ASSERT_EQ(g.state->screenshots().size(), 1u);
    EXPECT_EQ(g.state->screenshots()[0].mimeType, "image/jpeg");
    EXPECT_EQ(g.state->screenshots()[0].data.size(), 1024 * 1024);
    EXPECT_EQ(g.state->errorMessage(), "Each screenshot must be smaller than 5 MB.");
    // Cancelling still clears the old error, while the attached screenshots stay.
    g.picked.reset(); // cancelled
    g.state->pickScreenshotsFromDisk();
    EXPECT_FALSE(g.state->errorMessage());
    EXPECT_EQ(g.state->screenshots().size(), 1u);

    // The type depends on the extension, whatever its case. Names without one, and unlisted ones
    // such as .jpe, fall back to image/png.
    const std::pair<const char*, const char*> types[] = {{"X.JPG", "image/jpeg"}, {"a.jpeg", "image/jpeg"},
                                                         {"a.jpe", "image/png"},  {"a.GIF", "image/gif"},
                                                         {"noext", "image/png"},  {"a.WebP", "image/webp"}};
    for (const auto& [name, type] : types) {
        EXPECT_EQ(VornFeedbackSheetState::mimeTypeForFileName(name), type) << name;
    }
}

TEST(VornFeedbackSheetState, RemovingKeepsTheOthersInOrder) {
    Fixture f;
    f.attach(3);
    // Held as a copy, because the state's own list changes with the removal and the old ids are
    // needed for the comparison.
    const auto ids = f.state->screenshots();
    f.state->removeScreenshot(ids[1].id);
    ASSERT_EQ(f.state->screenshots().size(), 2u);
    EXPECT_EQ(f.state->screenshots()[0].id, ids[0].id);
    EXPECT_EQ(f.state->screenshots()[1].id, ids[2].id);
}

TEST(VornFeedbackSheetState, SubmittingAndStartingOver) {
    Fixture f;
    f.state->setKind(VornFeedbackKind::bug);
    f.state->setEmail(" ada@example.com ");
    f.state->setSenderName("Ada");
    f.state->setSubject("ab");
    f.state->setMessage("Something is off here");
    f.attach(1);
    f.state->submitFeedback();
    EXPECT_TRUE(f.state->isSubmitting());
    ASSERT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(f.sent[0].email, " ada@example.com "); // as typed: the service trims
    EXPECT_EQ(f.sent[0].screenshots.size(), 1u);
    f.state->setMessage("typed while sending"); // does not reach the submission in flight
    f.answer({"FB-1", 1, "Thanks"});
    EXPECT_FALSE(f.state->isSubmitting());
    ASSERT_TRUE(f.state->receipt());
    EXPECT_EQ(f.state->receipt()->referenceCode, "FB-1");

    // Starting over keeps what describes the sender, and the kind, but empties what belongs to one
    // report: subject, message and screenshots. The hint from the earlier paste also stays.
    f.state->startOver();
    EXPECT_FALSE(f.state->receipt());
    EXPECT_EQ(f.state->kind(), VornFeedbackKind::bug);
    EXPECT_EQ(f.state->email(), " ada@example.com ");
    EXPECT_EQ(f.state->senderName(), "Ada");
    EXPECT_TRUE(f.state->subject().isEmpty() && f.state->message().isEmpty() && f.state->screenshots().empty());
    EXPECT_EQ(f.state->statusHint(), "Screenshot pasted from clipboard.");

    // The message is empty now, yet the state still passes the form on, since checking is the
    // service's job. The error comes back through the future, ends the sending phase and leaves
    // the typed fields alone.
    f.state->submitFeedback();
    f.promise->setException(std::make_exception_ptr(VornFeedbackError::invalidEmail()));
    f.promise->finish();
    QApplication::processEvents();
    EXPECT_FALSE(f.state->isSubmitting());
    EXPECT_EQ(f.state->errorMessage(), "Please enter a valid email address.");
    EXPECT_EQ(f.state->email(), " ada@example.com ");

    f.state->openInBrowser();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_TRUE(f.opened[0].query().contains("type=bug"));
}

TEST(VornFeedbackSheetState, AnAnswerAfterClosingIsDropped) {
    Fixture f;
    f.state->submitFeedback();
    // Keeps the promise at hand so it can be completed after the state is gone. The test passes if
    // the late result is delivered to nobody and the event loop returns without a crash.
    auto promise = f.promise;
    f.state.reset(); // the sheet closed during the send
    promise->addResult(VornFeedbackReceipt{"FB-2", 0, ""});
    promise->finish();
    QApplication::processEvents();
    SUCCEED();
}

// The sheet widget on the same fakes.
struct SheetFixture {
    // With closable false the sheet gets an empty function, which is how it learns that it cannot
    // be closed. Otherwise closing merely adds to closes, so the sheet stays usable after a close
    // request.
    explicit SheetFixture(VornLanguage language = VornLanguage::en, bool closable = true) {
        vornTestApplication();
        VornFeedbackSheetOptions options;
        options.scheduler = &clock;
        options.desktopSettings = &settings;
        options.services.submitter = [this](const VornFeedbackSubmission&) {
            promise = std::make_shared<QPromise<VornFeedbackReceipt>>();
            promise->start();
            return promise->future();
        };
        options.services.opener = [](const QUrl&) {};
        sheet = std::make_unique<VornFeedbackSheet>(
            VornFeedbackSheetState::Inputs{"Slatehaven", {"1.1.0", "3"}, language, std::nullopt},
            closable ? std::function<void()>([this] { ++closes; }) : std::function<void()>(), options);
        sheet->resize(600, 800);
        vornSnapshot(*sheet);
    }
    VornManualScheduler clock;
    VornFakeDesktopSettings settings;
    std::shared_ptr<QPromise<VornFeedbackReceipt>> promise;
    // Declared after clock and settings, whose addresses it is given, so it is destroyed before
    // them.
    std::unique_ptr<VornFeedbackSheet> sheet;
    int closes = 0;
};

TEST(VornFeedbackSheet, LayoutFollowsTheState) {
    SheetFixture f;
    EXPECT_GE(f.sheet->minimumSize().width(), 560);
    EXPECT_GE(f.sheet->minimumSize().height(), 540);
    EXPECT_FALSE(f.sheet->part("banner")->isVisible());
    EXPECT_FALSE(f.sheet->part("hint")->isVisible());
    EXPECT_FALSE(f.sheet->part("thumbnails")->isVisible());
    // Real key presses go to the field, so this also covers the link from the widget to the state.
    QTest::keyClicks(static_cast<QLineEdit*>(f.sheet->part("email")), "ada@example.com");
    EXPECT_EQ(f.sheet->state().email(), "ada@example.com");
    QTest::mouseClick(f.sheet->part("kind.bug"), Qt::LeftButton);
    EXPECT_EQ(f.sheet->state().kind(), VornFeedbackKind::bug);

    // The message is still empty, but the fake submitter accepts anything. While the send is
    // pending just the send button is locked, and pasting stays possible.
    QTest::mouseClick(f.sheet->part("send"), Qt::LeftButton);
    EXPECT_TRUE(f.sheet->state().isSubmitting());
    EXPECT_FALSE(f.sheet->part("send")->isEnabled());
    EXPECT_TRUE(f.sheet->part("paste")->isEnabled());
    // A failure unlocks the send button again and shows its text in the banner, so the user can
    // correct the form and retry.
    f.promise->setException(std::make_exception_ptr(VornFeedbackError::messageTooShort()));
    f.promise->finish();
    QApplication::processEvents();
    EXPECT_TRUE(f.sheet->part("send")->isEnabled());
    EXPECT_TRUE(f.sheet->part("banner")->isVisible());

    QTest::mouseClick(f.sheet->part("send"), Qt::LeftButton);
    EXPECT_FALSE(f.sheet->part("banner")->isVisible()); // a new send clears it
    f.promise->addResult(VornFeedbackReceipt{"FB-3", 3, "Got it"});
    f.promise->finish();
    QApplication::processEvents();
    EXPECT_TRUE(f.sheet->part("receipt")->isVisible());
    EXPECT_EQ(static_cast<QLabel*>(f.sheet->part("reference"))->text(), "Reference: FB-3");
    // The 3 comes from the receipt, as nothing was attached in this test.
    EXPECT_EQ(static_cast<QLabel*>(f.sheet->part("attachments"))->text(), QString::fromUtf8("\U0001F4F7 3"));
    // The close function of the fixture only counts, so the sheet is still there for the click on
    // "another" below.
    QTest::mouseClick(f.sheet->part("done"), Qt::LeftButton);
    EXPECT_EQ(f.closes, 1);
    QTest::mouseClick(f.sheet->part("another"), Qt::LeftButton);
    EXPECT_FALSE(f.sheet->part("receipt")->isVisible());
    EXPECT_EQ(static_cast<QLineEdit*>(f.sheet->part("email"))->text(), "ada@example.com");
    // Escape must close the sheet even while the focus is in a text field; this is the second
    // close after "done".
    QTest::keyClick(f.sheet->part("email"), Qt::Key_Escape);
    EXPECT_EQ(f.closes, 2);
}

TEST(VornFeedbackSheet, NoCloseControlsWithoutOnCloseAndMirroredForArabic) {
    SheetFixture plain(VornLanguage::en, false);
    EXPECT_EQ(plain.sheet->part("close"), nullptr);
    // The receipt has to be showing before the missing "done" means anything, so the send is
    // started directly on the state and answered. For a part that was not built, part returns
    // null.
    plain.sheet->state().submitFeedback();
    plain.promise->addResult(VornFeedbackReceipt{"FB-4", 0, ""});
    plain.promise->finish();
    QApplication::processEvents();
    EXPECT_EQ(plain.sheet->part("done"), nullptr);
    EXPECT_EQ(plain.sheet->part("attachments"), nullptr); // no camera label for 0

    SheetFixture arabic(VornLanguage::ar);
    EXPECT_EQ(arabic.sheet->layoutDirection(), Qt::RightToLeft);
    // Maps to the sheet's coordinates, because the x of a widget is relative to its parent and
    // parts with different parents could not be compared.
    const auto x = [&](const char* name) {
        QWidget* widget = arabic.sheet->part(name);
        return widget->mapTo(arabic.sheet.get(), QPoint(0, 0)).x();
    };
    // Mirroring puts the close control in the left half and the send button to the left of the
    // browser one.
    EXPECT_LT(x("close"), arabic.sheet->width() / 2);
    EXPECT_LT(x("send"), x("browser"));
}

TEST(VornFeedbackButton, BothStylesOpenThePage) {
    vornTestApplication();
    std::vector<QUrl> opened;
    const auto opener = [&](const QUrl& url) { opened.push_back(url); };
    VornFeedbackButton icon("Slatehaven", {"1.1.0", "1"}, VornFeedbackKind::feature, VornLanguage::tr,
                            VornFeedbackButtonStyle::compactIcon, std::nullopt, nullptr, opener);
    icon.resize(icon.sizeHint());
    EXPECT_EQ(icon.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(icon.toolTip(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    EXPECT_EQ(icon.accessibleName(), icon.toolTip());
    // One pixel below the top edge lies outside the icon, so the whole widget has to react to the
    // click.
    QTest::mouseClick(&icon, Qt::LeftButton, {}, QPoint(icon.width() / 2, 1)); // in the padding
    ASSERT_EQ(opened.size(), 1u);
    // Just the path is compared, since no base address is given and this test does not replace the
    // sources it is looked up in. The pill below gets an explicit address, so its host can be
    // tested too.
    EXPECT_EQ(opened[0].path(), "/tr/geri-bildirim");

    VornFeedbackButton pill("Slatehaven", {"1.1.0", "1"}, VornFeedbackKind::feature, VornLanguage::en,
                            VornFeedbackButtonStyle::labeledPill, std::string("https://fb.example"), nullptr, opener);
    pill.resize(pill.sizeHint());
    // The pill holds an inner button that carries the label and takes the click, whereas the icon
    // style is clicked directly.
    auto* button = pill.findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Send Feedback & Ideas");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].host(), "fb.example");
    EXPECT_EQ(opened[1].path(), "/en/feedback");
}

} // namespace
