#pragma once
// The controls that connect the app to the shared credits account: browser sign-in, a device
// code, or a pasted connection code; the progress of a running sign-in with a way to cancel it;
// once connected, the same controls behind "Switch Account". All account work is the account's:
// the block reads its state, calls its operations and keeps only its disclosures.

#include "VornKit/Credits/VornCreditsAccountObservable.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class VornCreditsClickableRow;
class VornGlassButton;
class VornPrimaryButton;
class VornCreditsChevron;

class VornCreditsAuthUIState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool showOtherOptions = false;
    bool showManualToken = false;
    std::string manualTokenInput;
    bool showReconnectOptions = false;
    /// Set by the first copy and never cleared: later codes read "Copied" too.
    bool copiedCode = false;

    void toggleOtherOptions();
    void toggleManualToken();
    void toggleReconnectOptions();
    void setManualTokenInput(std::string text);
    /// Puts the code on the clipboard as plain text.
    void copyCode(const std::string& userCode);
    /// Hands the field's text, untrimmed, to the account; an accepted code empties the field and
    /// closes every disclosure, a refused one leaves everything as it was.
    void saveManualToken(VornCreditsAccountObservable& store);

signals:
    void changed();
};

/// What the block shows for one account and disclosure state.
struct VornCreditsAuthModel {
    /// The visible parts in order: "switchAccount", "browser", "progress", "deviceCode",
    /// "otherOptions", "optionButtons", "tokenField".
    std::vector<std::string> elements;

    std::string switchAccountText;
    bool switchAccountExpanded = false;

    std::string browserText;
    bool browserEnabled = true;
    bool browserSpinning = false; // a browser sign-in runs: the spinner takes the symbol's place

    std::string progressText;
    std::string openBrowserText;
    std::optional<QUrl> openBrowserURL; // the sign-in page, when it may be opened
    std::string cancelText;

    std::string userCode;
    std::string copyText;
    std::string openVerificationText;
    std::optional<QUrl> verificationURL; // none hides Open

    std::string otherOptionsText;
    bool otherOptionsExpanded = false;
    std::string deviceCodeText;
    bool deviceCodeEnabled = true;
    std::string connectionCodeText;
    bool connectionCodeActive = false;

    std::string tokenPlaceholder;
    std::string saveText;
    bool saveEnabled = false;

    bool shows(std::string_view element) const;

    static VornCreditsAuthModel make(const VornCreditsAccountObservable& store, const VornCreditsAuthUIState& ui,
                                     VornLanguage language);
    /// An address from the gateway that may be handed to the browser: https, or http to loopback.
    static std::optional<QUrl> openableURL(const std::string& text);
};

class VornCreditsAuthBlock final : public QWidget {
    Q_OBJECT
public:
    /// `compact` is the parent's; nothing in the block depends on it.
    VornCreditsAuthBlock(VornCreditsAccountObservable* store, QColor accentColor, VornLanguage language,
                         bool compact = false, QWidget* parent = nullptr);

    VornCreditsAuthUIState& uiState() { return m_uiState; }
    const VornCreditsAuthModel& model() const { return m_model; }
    VornLanguage language() const { return m_language; }
    void setLanguage(VornLanguage language);

    /// The connection-code field (masked).
    QLineEdit* tokenField() const { return m_tokenField; }

private:
    void resync();
    void callOnClick(QAbstractButton* button, void (VornCreditsAccountObservable::*operation)());

    QPointer<VornCreditsAccountObservable> m_store;
    QColor m_accentColor;
    VornLanguage m_language;
    VornCreditsAuthUIState m_uiState;
    VornCreditsAuthModel m_model;

    VornCreditsClickableRow* m_switchRow = nullptr;
    VornCreditsChevron* m_switchChevron = nullptr;
    QLabel* m_switchLabel = nullptr;
    QWidget* m_controls = nullptr;
    VornPrimaryButton* m_browser = nullptr;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progressLabel = nullptr;
    VornGlassButton* m_openBrowser = nullptr;
    VornGlassButton* m_cancel = nullptr;
    QWidget* m_deviceRow = nullptr;
    QLabel* m_userCode = nullptr;
    VornGlassButton* m_copy = nullptr;
    VornGlassButton* m_openVerification = nullptr;
    VornCreditsClickableRow* m_otherRow = nullptr;
    VornCreditsChevron* m_otherChevron = nullptr;
    QLabel* m_otherLabel = nullptr;
    QWidget* m_optionButtons = nullptr;
    VornGlassButton* m_deviceCode = nullptr;
    VornGlassButton* m_connectionCode = nullptr;
    QWidget* m_tokenRow = nullptr;
    QLineEdit* m_tokenField = nullptr;
    VornPrimaryButton* m_save = nullptr;
};
