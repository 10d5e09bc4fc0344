#pragma once
// The panel of the shared credits account: health and a refresh control; when connected the
// balance, the app's spending and caps, account actions and the sign-in block; otherwise a short
// invitation with the sign-in block; the account's last error under everything. It reads the
// account and calls its operations; it keeps no account data of its own.

#include "VornKit/Credits/VornCreditsAccountObservable.h"
#include "VornKit/Settings/VornLanguageAwareUIState.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QAbstractButton;
class QLabel;
class VornAppBudgetEditorBlock;
class VornAppBudgetSummaryBlock;
class VornCreditsAuthBlock;
class VornCreditsSpinner;
class VornGlassButton;

/// What the wallet shows for one account state.
struct VornCreditsWalletModel {
    QColor dotColor;
    std::string title;
    std::string refreshText; // the header's tooltip and the action button
    bool refreshing = false;

    bool connected = false; // signed in with a loaded profile
    std::string creditsText;
    std::string dollarText;
    std::string email;    // empty: none
    std::string heldText; // empty: nothing held
    std::string invitation;

    std::string portalText;
    std::string signOutText;
    std::string errorText; // empty: no banner

    static VornCreditsWalletModel make(const VornCreditsAccountObservable& store, VornLanguage language);
};

class VornCreditsWalletPopoverUIState final : public VornLanguageAwareUIState {
    Q_OBJECT
public:
    using VornLanguageAwareUIState::VornLanguageAwareUIState;
};

class VornCreditsWalletPopover final : public QWidget {
    Q_OBJECT
public:
    /// `language` absent follows the kit's language and redraws when it changes.
    VornCreditsWalletPopover(VornCreditsAccountObservable* store, QColor accentColor,
                             std::optional<VornLanguage> language = std::nullopt, QWidget* parent = nullptr);

    static constexpr int panelWidth = 352;

    VornCreditsWalletPopoverUIState& uiState() { return m_uiState; }
    const VornCreditsWalletModel& model() const { return m_model; }
    VornCreditsAuthBlock* authBlock() const { return m_auth; }
    VornAppBudgetEditorBlock* editorBlock() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void resync();

    QPointer<VornCreditsAccountObservable> m_store;
    QColor m_accentColor;
    VornCreditsWalletPopoverUIState m_uiState;
    VornCreditsWalletModel m_model;

    QWidget* m_dot = nullptr;
    QLabel* m_title = nullptr;
    QAbstractButton* m_headerRefresh = nullptr;
    VornCreditsSpinner* m_headerSpinner = nullptr;
    QLabel* m_invitation = nullptr;
    QWidget* m_balance = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_dollars = nullptr;
    QLabel* m_email = nullptr;
    QLabel* m_held = nullptr;
    VornAppBudgetSummaryBlock* m_summary = nullptr;
    QWidget* m_summaryDivider = nullptr;
    VornAppBudgetEditorBlock* m_editor = nullptr;
    QWidget* m_editorDivider = nullptr;
    QWidget* m_actions = nullptr;
    VornGlassButton* m_portal = nullptr;
    VornGlassButton* m_refresh = nullptr;
    VornGlassButton* m_signOut = nullptr;
    VornCreditsAuthBlock* m_auth = nullptr;
    QWidget* m_connectDivider = nullptr;
    QWidget* m_connectActions = nullptr;
    VornGlassButton* m_connectPortal = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
};
