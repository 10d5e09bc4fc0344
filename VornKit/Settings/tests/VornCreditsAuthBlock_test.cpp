/*
 * Checks the credits sign-in block first as a model computed from a fake account and a UI state,
 * then as a live widget driven by clicks and key presses. State goes in through store.setState(),
 * which an existing block picks up by itself. Effects come out in two places: account calls as
 * text in store.calls(), and opened pages in opener.opened, so no real browser starts. A save
 * stays pending until completeNext() answers it, and settle() has to run before the result is read
 * from the block.
 */
#include "VornKit/Settings/VornCreditsAuthBlock.h"
#include "VornKit/Settings/Testing/VornFakeCreditsAccount.h"

#include "VornKit/Credits/VornURLOpener.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>


#include <gtest/gtest.h>

namespace {

using Elements = std::vector<std::string>;

// Fills the three fields these tests care about and leaves the rest of the struct at its defaults.
// An empty string for complete stands for a service that sends no link with the code built in.
VornDeviceSignInStart deviceCode(std::string code, std::string plain, std::string complete) {
    VornDeviceSignInStart start;
    start.userCode = std::move(code);
    start.verificationURI = std::move(plain);
    start.verificationURIComplete = std::move(complete);
    return start;
}

// Stands in for the real URL opener. It keeps the URLs in the order they were opened and returns
// true, so the calling code sees each opening as a success.
class RecordingOpener final : public VornURLOpener {
public:
    std::vector<QUrl> opened;

protected:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
};

class VornCreditsAuthBlockTest : public testing::Test {
protected:
    void SetUp() override {
        vornTestApplication();
        // The shared opener is pointed at a member of this fixture, so TearDown() must set it back
        // to null while that member still exists. Otherwise the next test in the process would
        // start with a pointer to a destroyed object.
        VornURLOpener::setSharedReplacement(&opener);
    }
    void TearDown() override { VornURLOpener::setSharedReplacement(nullptr); }
    void settle() { QCoreApplication::processEvents(); }

    QAbstractButton* button(VornCreditsAuthBlock& block, const char* name) {
        // ASSERT macros can't be used in a function that returns a value, so a wrong name is
        // reported here with EXPECT and null is still handed back.
        auto* found = block.findChild<QAbstractButton*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Lays out what the last change showed first, so the click lands on the control.
    static void click(QWidget* widget) {
        QCoreApplication::processEvents();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    RecordingOpener opener;
    VornFakeCreditsAccount store;
};

TEST_F(VornCreditsAuthBlockTest, WhatEachAccountStateShows) {
    // One account state with the model expected from it. The elements are compared as a vector, so
    // their order counts as well as their presence.
    struct Row {
        const char* name;
        bool signedIn, signingIn;
        std::optional<QUrl> connectURL;
        bool devicePending;
        bool reconnectOpen;
        Elements elements;
        bool browserEnabled, spinning, openBrowser;
        std::string progress;
    };
    const QUrl page("https://portal.example/connect?s=1");
    // A pending device code takes precedence over a known connect page: the "device" row has both,
    // and expects no spinner, no link to open and the device text. The file: row keeps the
    // progress line but offers no page, exactly like the row whose page is not yet known. A device
    // code without a running sign-in is still listed, but leaves the browser button enabled.
    const Row rows[] = {
        {"signed out, idle", false, false, std::nullopt, false, false, {"browser", "otherOptions"}, true, false, false, ""},
        {"browser, page not yet known", false, true, std::nullopt, false, false,
         {"browser", "progress", "otherOptions"}, false, true, false, "Complete sign-in in your browser…"},
        {"browser, page known", false, true, page, false, false, {"browser", "progress", "otherOptions"}, false, true,
         true, "Complete sign-in in your browser…"},
        {"browser, page not https", false, true, QUrl("file:///etc/passwd"), false, false,
         {"browser", "progress", "otherOptions"}, false, true, false, "Complete sign-in in your browser…"},
        {"device", false, true, page, true, false, {"browser", "progress", "deviceCode", "otherOptions"}, false, false,
         false, "Waiting for device approval in browser…"},
        {"device code without a running sign-in", false, false, std::nullopt, true, false,
         {"browser", "deviceCode", "otherOptions"}, true, false, false, ""},
        {"signed in", true, false, std::nullopt, false, false, {"switchAccount"}, true, false, false, ""},
        {"signed in, switching", true, false, std::nullopt, false, true, {"switchAccount", "browser", "otherOptions"},
         true, false, false, ""},
    };
    for (const Row& row : rows) {
        VornFakeCreditsAccount::State state;
        state.isSignedIn = row.signedIn;
        state.isSigningIn = row.signingIn;
        state.pendingConnectURL = row.connectURL;
        if (row.devicePending)
            state.pendingDeviceSignIn = deviceCode("WDJB-MJHT", "https://portal.example/device", "");
        store.setState(state);
        VornCreditsAuthUIState ui;
        // Open reconnect options are what let a signed-in account see the browser button again;
        // with them closed, the last but one row expects just "switchAccount".
        ui.showReconnectOptions = row.reconnectOpen;
        const auto model = VornCreditsAuthModel::make(store, ui, VornLanguage::en);
        EXPECT_EQ(model.elements, row.elements) << row.name;
        EXPECT_EQ(model.browserEnabled, row.browserEnabled) << row.name;
        // Both ways to sign in are enabled and disabled together, so one expected column serves
        // for the two.
        EXPECT_EQ(model.deviceCodeEnabled, row.browserEnabled) << row.name;
        EXPECT_EQ(model.browserSpinning, row.spinning) << row.name;
        EXPECT_EQ(model.openBrowserURL.has_value(), row.openBrowser) << row.name;
        // Rows without progress text already prove its absence, because "progress" is missing from
        // their expected elements. The text itself is compared just where it is shown.
        if (!row.progress.empty()) {
            EXPECT_EQ(model.progressText, row.progress) << row.name;
        }
    }
}

TEST_F(VornCreditsAuthBlockTest, VerificationPageThatOpens) {
    struct Row {
        const char* plain;
        const char* complete;
        std::optional<QUrl> opens;
    };
    const Row rows[] = {
        {"https://p.example/device", "https://p.example/device?code=AB", QUrl("https://p.example/device?code=AB")},
        {"https://p.example/device", "https://p.example/device?code=%zz", QUrl("https://p.example/device")},
        {"https://p.example/device", "file:///home/ada/.ssh/id_ed25519", QUrl("https://p.example/device")},
        {"file:///tmp/x", "file:///tmp/x?code=AB", std::nullopt},
        {"javascript:alert(1)", "", std::nullopt},
        {"http://example.com/device", "", std::nullopt},
        {"http://127.0.0.1:8731/device", "", QUrl("http://127.0.0.1:8731/device")},
        {"", "", std::nullopt},
    };
    for (const Row& row : rows) {
        VornFakeCreditsAccount::State state;
        state.pendingDeviceSignIn = deviceCode("AB", row.plain, row.complete);
        store.setState(state);
        const auto model = VornCreditsAuthModel::make(store, VornCreditsAuthUIState{}, VornLanguage::en);
        EXPECT_EQ(model.verificationURL, row.opens) << row.plain << " | " << row.complete;
    }

    VornFakeCreditsAccount::State state;
    state.pendingDeviceSignIn = deviceCode("AB", "file:///tmp/x", "");
    store.setState(state);
    VornCreditsAuthBlock block(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    // isVisible() is false for a child of a hidden window, so the block must be shown before the
    // checks on its buttons mean anything.
    block.show();
    EXPECT_FALSE(button(block, "openVerification")->isVisible()) << "a file: page hides Open";
    EXPECT_TRUE(button(block, "copy")->isVisible()) << "the code can still be copied";

    // The same block now receives a usable page, which has to bring the hidden button back before
    // it can be clicked. The page opened must be the complete link, not the plain one.
    state.pendingDeviceSignIn = deviceCode("AB", "https://p.example/device", "https://p.example/device?code=AB");
    store.setState(state);
    click(button(block, "openVerification"));
    // Stops the test if nothing was opened, because front() on an empty vector is undefined.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened.front(), QUrl("https://p.example/device?code=AB"));
}

TEST_F(VornCreditsAuthBlockTest, ButtonsCallTheAccountAndCopyStays) {
    VornFakeCreditsAccount::State state;
    state.isSigningIn = true;
    state.pendingConnectURL = QUrl("https://portal.example/connect");
    store.setState(state);
    VornCreditsAuthBlock block(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    block.show();
    // Looked up by its concrete type because isSpinning() is not part of QAbstractButton. The
    // pointer is used again after several state changes, so the block must update this button in
    // place and not rebuild it.
    auto* browser = block.findChild<VornPrimaryButton*>("browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->isSpinning()) << "a browser sign-in spins inside the button's own label";
    EXPECT_EQ(browser->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "nothing stands beside the button";
    click(button(block, "openBrowser"));
    // The fake account records the cancel but stays in the signing-in state, which is why the
    // browser button is still disabled for the next click.
    click(button(block, "cancel"));
    click(button(block, "browser")); // disabled while signing in
    store.setState({});
    EXPECT_FALSE(browser->isSpinning());
    click(button(block, "browser"));
    click(block.findChild<QWidget*>("otherOptions"));
    click(button(block, "deviceCode"));
    // Comparing the whole list also proves that the click on the disabled button recorded nothing:
    // "startOneClickSignIn()" appears once, from the click made after the state was reset. Opening
    // the browser page is no account call and shows up in the opener instead.
    EXPECT_EQ(store.calls(), (std::vector<std::string>{"cancelPendingSignIn()", "startOneClickSignIn()",
                                                       "startDeviceSignIn()"}));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened.front(), QUrl("https://portal.example/connect"));

    // Starting from an empty state drops the connect URL set above, leaving a pure device sign-in.
    state = {};
    state.isSigningIn = true;
    state.pendingDeviceSignIn = deviceCode("WDJB-MJHT", "https://p.example/device", "");
    store.setState(state);
    EXPECT_FALSE(browser->isSpinning()) << "a device sign-in keeps the symbol";
    EXPECT_EQ(button(block, "copy")->text(), "Copy");
    click(button(block, "copy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "WDJB-MJHT");
    state.pendingDeviceSignIn = deviceCode("QRST-UVWX", "https://p.example/device", "");
    store.setState(state);
    EXPECT_EQ(button(block, "copy")->text(), "Copied") << "a later code still reads Copied";
    // The copied mark survives the language change too: the button must read the Turkish word for
    // "Copied", not the one for "Copy".
    block.setLanguage(VornLanguage::tr);
    EXPECT_EQ(button(block, "copy")->text(), "Kopyalandı");
    EXPECT_EQ(button(block, "cancel")->text(), "İptal");
}

TEST_F(VornCreditsAuthBlockTest, ConnectionCodeFieldAndSave) {
    VornFakeCreditsAccount::State state;
    state.isSignedIn = true;
    store.setState(state);
    VornCreditsAuthBlock block(&store, VornGlassTokens::accentCyan(), VornLanguage::en);
    block.show();
    // A signed-in account reaches the connection code through two nested disclosures, so these
    // clicks must come in this order.
    click(block.findChild<QWidget*>("switchAccount"));
    click(block.findChild<QWidget*>("otherOptions"));
    QAbstractButton* connection = button(block, "connectionCode");
    click(connection);
    QLineEdit* field = block.tokenField();
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(block.model().connectionCodeActive);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
    EXPECT_NE(field->placeholderText().indexOf("tsr_…"), -1) << field->placeholderText().toStdString();

    QAbstractButton* save = button(block, "save");
    QTest::keyClicks(field, "  \t ");
    EXPECT_FALSE(save->isEnabled()) << "blank codes are not offered";
    // keyClicks() types into the existing text, so the blanks have to go before the next code is
    // entered.
    field->clear();
    QTest::keyClicks(field, " tsr_wrong ");
    ASSERT_TRUE(save->isEnabled());
    click(save);
    ASSERT_EQ(store.calls().back(), "saveManualToken( tsr_wrong )") << "sent untrimmed; the account trims";
    // Answers the pending save with a refusal. The field must then keep the typed text, so that
    // the user can correct it instead of typing it again.
    store.completeNext(false);
    settle();
    EXPECT_TRUE(field->isVisible()) << "a refused code keeps the field";
    EXPECT_EQ(field->text(), " tsr_wrong ");

    field->clear();
    QTest::keyClicks(field, "tsr_good");
    // Return in the field has to save just as the button does, so this time the button is not
    // clicked.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(store.calls().back(), "saveManualToken(tsr_good)");
    store.completeNext(true);
    settle();
    const VornCreditsAuthUIState& ui = block.uiState();
    EXPECT_FALSE(ui.showManualToken || ui.showOtherOptions || ui.showReconnectOptions) << "every disclosure closes";
    EXPECT_EQ(ui.manualTokenInput, "");
    EXPECT_EQ(block.model().elements, Elements{"switchAccount"});

    // Toggling the connection code a second time hides the field again.
    click(block.findChild<QWidget*>("switchAccount"));
    // The successful save closed both disclosures, so they must be opened again. The connection
    // and field pointers are those from before the save, which means the block has to hide its
    // widgets and keep them alive.
    click(block.findChild<QWidget*>("otherOptions"));
    click(connection);
    EXPECT_TRUE(block.model().shows("tokenField"));
    click(connection);
    EXPECT_FALSE(block.model().shows("tokenField"));
    EXPECT_FALSE(field->isVisible());
}

} // namespace

// In a right-to-left window an English line still starts at the leading (right) edge, next to its
// chevron, and the folded chevron points the other way.
TEST_F(VornCreditsAuthBlockTest, LinesAndChevronsFollowTheLayoutDirection) {
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    // The window owns the block through Qt's parent link and deletes it when the test ends. Its
    // direction is also passed down to the block, so the test sets it on the window alone.
    auto* block = new VornCreditsAuthBlock(&store, VornGlassTokens::accentViolet(), VornLanguage::en, false, &window);
    window.resize(420, 200);
    window.show();
    settle();
    QLabel* other = nullptr;
    for (auto* label : block->findChildren<QLabel*>())
        other = label->text().startsWith("Other sign-in options") ? label : other;
    ASSERT_NE(other, nullptr);
    QWidget* chevron = nullptr;
    // The chevron has no object name to search for, so it is taken to be the direct child of the
    // line that is not a label. Another non-label child in that line would make this search
    // ambiguous.
    for (auto* child : other->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        chevron = qobject_cast<QLabel*>(child) ? chevron : child;
    ASSERT_NE(chevron, nullptr);
    EXPECT_TRUE(other->alignment() & Qt::AlignRight);
    const QImage rtl = chevron->grab().toImage();

    window.setLayoutDirection(Qt::LeftToRight);
    settle();
    EXPECT_TRUE(other->alignment() & Qt::AlignLeft);
    const QImage ltr = chevron->grab().toImage();
    // Rules out an empty pass: a blank or symmetric picture would equal its own mirror image even
    // if the direction were ignored. The next check then requires an exact horizontal flip, pixel
    // by pixel.
    EXPECT_NE(rtl, ltr);
    EXPECT_EQ(rtl, ltr.mirrored(true, false));
}
