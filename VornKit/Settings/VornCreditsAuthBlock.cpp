/*
 * Offers the ways to sign in to an account: through the browser, with a device code, or by pasting
 * a connection code. The account holds the progress of a sign-in and the UI state holds what is
 * unfolded and typed; a change in either one runs resync(), which has make() derive a fresh model
 * from both and then applies it to widgets that were built once. Clicks go back to the account or
 * the UI state, and the screen follows from their signals. Links are taken into the model after a
 * check against the permitted service addresses, and a button without a link is hidden.
 */
#include "VornKit/Settings/VornCreditsAuthBlock.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Credits/VornURLOpener.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Network/VornServiceHosts.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsRows_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The device code on its own rounded plate.
class CodePlate final : public QLabel {
public:
    CodePlate() {
        // Plain text keeps Qt from reading markup into the code, so its characters appear exactly
        // as received.
        setTextFormat(Qt::PlainText);
        setContentsMargins(10, 5, 10, 5);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VornGlassTokens::surface2());
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        // The base class opens its own painter on this widget, and two cannot be active on it at
        // once. The plate is painted first so that the text lands on top.
        painter.end();
        QLabel::paintEvent(event);
    }
};

QHBoxLayout* row(QWidget* owner, int spacing) {
    // Constructing the layout with `owner` installs it there, so the returned pointer is for
    // adding widgets and not for deleting.
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void openInBrowser(const std::optional<QUrl>& url) {
    if (url)
        VornURLOpener::shared().openPermitted(*url);
}

} // namespace

void VornCreditsAuthUIState::toggleOtherOptions() {
    showOtherOptions = !showOtherOptions;
    emit changed();
}

void VornCreditsAuthUIState::toggleManualToken() {
    showManualToken = !showManualToken;
    emit changed();
}

void VornCreditsAuthUIState::toggleReconnectOptions() {
    showReconnectOptions = !showReconnectOptions;
    emit changed();
}

void VornCreditsAuthUIState::setManualTokenInput(std::string text) {
    // The change is announced on each edit because the Save button's enabled state depends on the
    // text.
    manualTokenInput = std::move(text);
    emit changed();
}

void VornCreditsAuthUIState::copyCode(const std::string& userCode) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(QString::fromStdString(userCode));
    }
    copiedCode = true;
    emit changed();
}

void VornCreditsAuthUIState::saveManualToken(VornCreditsAccountObservable& store) {
    // The answer may arrive after this object is gone, so the continuation checks the guarded
    // pointer before using it.
    QPointer<VornCreditsAuthUIState> self(this);
    store.saveManualToken(manualTokenInput).then(this, [self](bool accepted) {
        // After a refusal the typed code and the open sections stay, so the user can correct the
        // entry in place.
        if (!self || !accepted)
            return;
        // Once accepted, the code is dropped from the state and every section is folded, which
        // returns the block to its compact form. Emptying the state also empties the field through
        // resync().
        self->manualTokenInput.clear();
        self->showManualToken = false;
        self->showOtherOptions = false;
        self->showReconnectOptions = false;
        emit self->changed();
    });
}

bool VornCreditsAuthModel::shows(std::string_view element) const {
    return std::find(elements.begin(), elements.end(), element) != elements.end();
}

std::optional<QUrl> VornCreditsAuthModel::openableURL(const std::string& text) {
    // Strict mode makes malformed text an invalid URL instead of letting Qt repair it. Text that
    // fails the service check yields nullopt, which hides the button that would have opened it.
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!VornServiceHosts::isPermittedServiceURL(url))
        return std::nullopt;
    return url;
}

// Reads the account and UI state without changing them. Texts are filled in for hidden elements
// too; `elements` alone decides what is on screen.
VornCreditsAuthModel VornCreditsAuthModel::make(const VornCreditsAccountObservable& store,
                                                const VornCreditsAuthUIState& ui, VornLanguage language) {
    const auto t = [language](std::string_view en, std::string_view tr) { return vornText(en, tr, language); };
    VornCreditsAuthModel model;
    const bool signingIn = store.isSigningIn();
    const auto& device = store.pendingDeviceSignIn();

    model.switchAccountText = t("Switch Account", "Hesap Değiştir");
    model.switchAccountExpanded = ui.showReconnectOptions;
    model.browserText = t("Sign In via Browser ↗", "Tarayıcı Üzerinden Giriş Yap ↗");
    model.browserEnabled = !signingIn;
    // The spinner belongs to the browser route. With a device sign-in pending, the button is
    // disabled but does not spin.
    model.browserSpinning = signingIn && !device;
    model.progressText = device ? t("Waiting for device approval in browser…", "Tarayıcıda cihaz onayı bekleniyor…")
                                : t("Complete sign-in in your browser…", "Tarayıcıda oturum açmayı tamamlayın…");
    model.openBrowserText = t("Open Browser ↗", "Tarayıcıda Aç ↗");
    // The progress row's link is for the browser route. A device sign-in has its own button beside
    // the code, so this one stays empty then.
    if (!device && store.pendingConnectURL() && VornServiceHosts::isPermittedServiceURL(*store.pendingConnectURL()))
        model.openBrowserURL = *store.pendingConnectURL();
    model.cancelText = t("Cancel", "İptal");
    model.copyText = ui.copiedCode ? t("Copied", "Kopyalandı") : t("Copy", "Kopyala");
    model.openVerificationText = t("Open ↗", "Aç ↗");
    if (device) {
        model.userCode = device->userCode;
        // The complete address is preferred and the plain one is the fallback. If neither is
        // permitted, the code is still shown, without an Open button.
        model.verificationURL = openableURL(device->verificationURIComplete);
        if (!model.verificationURL)
            model.verificationURL = openableURL(device->verificationURI);
    }
    model.otherOptionsText =
        t("Other sign-in options (Device Code, Connection Code)", "Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)");
    model.otherOptionsExpanded = ui.showOtherOptions;
    model.deviceCodeText = t("Device Code", "Cihaz Koduyla Bağlan");
    model.deviceCodeEnabled = !signingIn;
    model.connectionCodeText = t("Connection Code", "Bağlantı Kodu Gir");
    model.connectionCodeActive = ui.showManualToken;
    const std::string host = VornCreditsAccountManager::defaultPortalHost();
    const std::string prefix(VornCreditsAccountManager::connectionCodePrefix);
    model.tokenPlaceholder = t("Paste " + host + " connection code (" + prefix + "…)…",
                               host + " bağlantı kodunu yapıştırın (" + prefix + "…)…");
    model.saveText = t("Save", "Kaydet");
    // Blanks do not count as input, so a field holding just spaces keeps Save disabled.
    model.saveEnabled = !VornUTF8::trimmed(ui.manualTokenInput).empty();

    // Signed out, the controls are shown directly. Signed in, they stay behind the Switch Account
    // row until the user unfolds it.
    const bool controls = !store.isSignedIn() || ui.showReconnectOptions;
    if (store.isSignedIn())
        model.elements.emplace_back("switchAccount");
    // Signed out and idle, with both the other options and the connection code unfolded, the list
    // is browser, otherOptions, optionButtons, tokenField. Folding the other options removes the
    // last two but keeps showManualToken, so the field returns when they are unfolded again.
    if (controls) {
        model.elements.emplace_back("browser");
        if (signingIn)
            model.elements.emplace_back("progress");
        if (device)
            model.elements.emplace_back("deviceCode");
        model.elements.emplace_back("otherOptions");
        if (ui.showOtherOptions) {
            model.elements.emplace_back("optionButtons");
            if (ui.showManualToken)
                model.elements.emplace_back("tokenField");
        }
    }
    return model;
}

// Creates every row up front, hidden or not; resync() then toggles visibility, so the field and
// its caret survive updates. The account is referenced through a QPointer and not owned.
VornCreditsAuthBlock::VornCreditsAuthBlock(VornCreditsAccountObservable* store, QColor accentColor,
                                           VornLanguage language, bool /*compact*/, QWidget* parent)
    : QWidget(parent), m_store(store), m_accentColor(std::move(accentColor)), m_language(language) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_switchRow = new VornCreditsClickableRow([this] { m_uiState.toggleReconnectOptions(); });
    m_switchRow->setObjectName("switchAccount");
    auto* switchLayout = row(m_switchRow, 6);
    m_switchChevron = new VornCreditsChevron(10, VornGlassTokens::textSecondary());
    m_switchLabel = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11, QFont::Medium));
    switchLayout->addWidget(m_switchChevron);
    switchLayout->addWidget(m_switchLabel);
    switchLayout->addStretch(1);
    column->addWidget(m_switchRow);

    // The five sections below share this container, so hiding it removes them all together while
    // the switch row stays.
    m_controls = new QWidget;
    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    column->addWidget(m_controls);

    // 1. Browser sign-in; while one runs, the mini spinner takes the symbol's place in its label.
    auto* browserRow = new QWidget;
    auto* browserLayout = row(browserRow, 6);
    m_browser = new VornPrimaryButton;
    m_browser->setObjectName("browser");
    m_browser->setSymbolName("safari");
    callOnClick(m_browser, &VornCreditsAccountObservable::startOneClickSignIn);
    browserLayout->addWidget(m_browser);
    browserLayout->addStretch(1);
    controls->addWidget(browserRow);

    // 2. Progress of a running sign-in.
    m_progressRow = new QWidget;
    auto* progress = row(m_progressRow, 8);
    m_progressLabel = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11));
    m_progressLabel->setWordWrap(true);
    m_openBrowser = vornNamedGlassButton("openBrowser");
    m_cancel = vornNamedGlassButton("cancel");
    // The link is read from m_model at the time of the click, so it is the one from the latest
    // resync() and not the one known at construction.
    connect(m_openBrowser, &QAbstractButton::clicked, this, [this] { openInBrowser(m_model.openBrowserURL); });
    callOnClick(m_cancel, &VornCreditsAccountObservable::cancelPendingSignIn);
    progress->addWidget(new VornCreditsSpinner(14, VornGlassTokens::textSecondary()));
    progress->addWidget(m_progressLabel, 1);
    progress->addWidget(m_openBrowser);
    progress->addWidget(m_cancel);
    controls->addWidget(m_progressRow);

    // 3. The device code to type at the approval page.
    m_deviceRow = new QWidget;
    auto* device = row(m_deviceRow, 8);
    m_userCode = new CodePlate;
    m_userCode->setObjectName("userCode");
    m_userCode->setFont(vornFont(14, QFont::Bold, true));
    // The code takes the caller's accent colour, which is set here once and not revisited by
    // resync().
    vornSetLabelColor(m_userCode, m_accentColor);
    m_copy = vornNamedGlassButton("copy");
    m_openVerification = vornNamedGlassButton("openVerification");
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_uiState.copyCode(m_model.userCode); });
    connect(m_openVerification, &QAbstractButton::clicked, this, [this] { openInBrowser(m_model.verificationURL); });
    device->addWidget(m_userCode);
    device->addWidget(m_copy);
    device->addWidget(m_openVerification);
    device->addStretch(1);
    controls->addWidget(m_deviceRow);

    // 4. The other options' disclosure.
    m_otherRow = new VornCreditsClickableRow([this] { m_uiState.toggleOtherOptions(); });
    m_otherRow->setObjectName("otherOptions");
    auto* other = row(m_otherRow, 5);
    m_otherChevron = new VornCreditsChevron(10, VornGlassTokens::textMuted());
    m_otherLabel = vornCreditsLabel({}, VornGlassTokens::textSecondary(), vornFont(11, QFont::Medium));
    m_otherLabel->setWordWrap(true);
    other->addWidget(m_otherChevron);
    other->addWidget(m_otherLabel, 1);
    controls->addWidget(m_otherRow);

    // 5. Device code and connection code.
    m_optionButtons = new QWidget;
    // A flow layout moves the second button to a new line when the block is too narrow for both.
    auto* flow = new VornFlowLayout(7, 7, m_optionButtons);
    m_deviceCode = vornNamedGlassButton("deviceCode");
    m_deviceCode->setSymbolName("qrcode");
    m_connectionCode = vornNamedGlassButton("connectionCode");
    m_connectionCode->setSymbolName("key.fill");
    callOnClick(m_deviceCode, &VornCreditsAccountObservable::startDeviceSignIn);
    connect(m_connectionCode, &QAbstractButton::clicked, this, [this] { m_uiState.toggleManualToken(); });
    flow->addWidget(m_deviceCode);
    flow->addWidget(m_connectionCode);
    controls->addWidget(m_optionButtons);

    m_tokenRow = new QWidget;
    auto* token = row(m_tokenRow, 6);
    m_tokenField = new QLineEdit;
    m_tokenField->setObjectName("connectionCodeField");
    // The code is masked on screen while it is typed or pasted.
    m_tokenField->setEchoMode(QLineEdit::Password);
    // A secret: no suggestions, no learning, no auto-capitals from an input method.
    m_tokenField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                      Qt::ImhNoAutoUppercase);
    // Turns off the field's right-click menu; the keyboard shortcuts, paste included, still work.
    m_tokenField->setContextMenuPolicy(Qt::NoContextMenu);
    vornGlassInputField(*m_tokenField, 8, 8, 6);
    // Each keystroke goes to the state, whose signal runs resync() at once. The field already
    // holds that same text by then, so it is not rewritten.
    connect(m_tokenField, &QLineEdit::textEdited, this,
            [this](const QString& typed) { m_uiState.setManualTokenInput(typed.toStdString()); });
    m_save = new VornPrimaryButton;
    m_save->setObjectName("save");
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // Uses the model's verdict from the latest resync(), so a blank entry is not submitted,
        // and checks that the account still exists.
        if (m_store && m_model.saveEnabled)
            m_uiState.saveManualToken(*m_store);
    });
    // Enter goes through the button's click(), which does nothing while the button is disabled, so
    // both routes obey the same rule.
    connect(m_tokenField, &QLineEdit::returnPressed, m_save, &QAbstractButton::click);
    token->addWidget(m_tokenField, 1);
    token->addWidget(m_save);
    controls->addWidget(m_tokenRow);

    // Connected once all rows exist, because resync() dereferences every widget without checks.
    // The call below then fills in the texts, which are still empty.
    connect(&m_uiState, &VornCreditsAuthUIState::changed, this, &VornCreditsAuthBlock::resync);
    connect(store, &VornCreditsAccountObservable::changed, this, &VornCreditsAuthBlock::resync);
    resync();
}

// Binds a button to an account method that takes no arguments. The account is looked up at click
// time, so a click after its destruction does nothing.
void VornCreditsAuthBlock::callOnClick(QAbstractButton* button, void (VornCreditsAccountObservable::*operation)()) {
    connect(button, &QAbstractButton::clicked, this, [this, operation] {
        if (m_store)
            (m_store.data()->*operation)();
    });
}

void VornCreditsAuthBlock::setLanguage(VornLanguage language) {
    // No finished text is stored between updates, so the new language needs no translation step:
    // make() words everything again.
    m_language = language;
    resync();
}

void VornCreditsAuthBlock::resync() {
    if (!m_store)
        return;
    // The model is stored before any widget changes, since the click handlers read their link,
    // code and Save state from it.
    m_model = VornCreditsAuthModel::make(*m_store, m_uiState, m_language);
    const VornCreditsAuthModel& m = m_model;
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };

    m_switchRow->setVisible(m.shows("switchAccount"));
    m_switchChevron->setExpanded(m.switchAccountExpanded);
    m_switchLabel->setText(text(m.switchAccountText));
    // make() lists the browser element whenever the controls are shown, so its presence stands for
    // the whole container.
    m_controls->setVisible(m.shows("browser"));

    m_browser->setText(text(m.browserText));
    m_browser->setSpinning(m.browserSpinning);
    m_browser->setEnabled(m.browserEnabled);

    m_progressRow->setVisible(m.shows("progress"));
    m_progressLabel->setText(text(m.progressText));
    m_openBrowser->setText(text(m.openBrowserText));
    // Visibility inside the row is set separately: the progress text and Cancel can show without a
    // link to open.
    m_openBrowser->setVisible(m.openBrowserURL.has_value());
    m_cancel->setText(text(m.cancelText));

    m_deviceRow->setVisible(m.shows("deviceCode"));
    // Empty when no device sign-in is pending; the row is hidden in that case, so no blank plate
    // appears.
    m_userCode->setText(text(m.userCode));
    m_copy->setText(text(m.copyText));
    m_openVerification->setText(text(m.openVerificationText));
    m_openVerification->setVisible(m.verificationURL.has_value());

    m_otherRow->setVisible(m.shows("otherOptions"));
    m_otherChevron->setExpanded(m.otherOptionsExpanded);
    m_otherLabel->setText(text(m.otherOptionsText));
    m_optionButtons->setVisible(m.shows("optionButtons"));
    m_deviceCode->setText(text(m.deviceCodeText));
    m_deviceCode->setEnabled(m.deviceCodeEnabled);
    m_connectionCode->setText(text(m.connectionCodeText));
    m_connectionCode->setActive(m.connectionCodeActive);

    m_tokenRow->setVisible(m.shows("tokenField"));
    m_tokenField->setPlaceholderText(text(m.tokenPlaceholder));
    // Only rewritten when the state holds another text, so typing keeps its caret.
    const QString wanted = text(m_uiState.manualTokenInput);
    // This is also what empties the field after an accepted code, when the state has been cleared.
    if (m_tokenField->text() != wanted)
        m_tokenField->setText(wanted);
    m_save->setText(text(m.saveText));
    m_save->setEnabled(m.saveEnabled);
    // Showing or hiding rows changes the height this block wants, so the parent layout is told to
    // ask again.
    updateGeometry();
}
