#pragma once
// The toolbar capsule of the shared credits account: a health dot, the balance (or "Credits"),
// a warning triangle when something needs attention. A click opens the wallet in a popup under
// it (an outside click or Escape closes it); coming on screen asks the account to refresh when
// its data is five minutes old.

#include "VornKit/Credits/VornCreditsAccountObservable.h"
#include "VornKit/Settings/VornCreditsWalletPopover.h"
#include "VornKit/Settings/VornLanguageAwareUIState.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <optional>
#include <string>

/// What the pill shows for one account state.
struct VornCreditsHeaderPillModel {
    std::string label;
    std::string tooltip;
    QColor dotColor;
    QColor borderColor;
    bool showsWarning = false;
    QColor warningColor;

    static VornCreditsHeaderPillModel make(const VornCreditsAccountObservable& store, VornLanguage language);
};

class VornCreditsHeaderPillUIState final : public VornLanguageAwareUIState {
    Q_OBJECT
public:
    using VornLanguageAwareUIState::VornLanguageAwareUIState;

    bool isPopoverPresented() const { return m_isPopoverPresented; }
    void setPopoverPresented(bool presented);

signals:
    void isPopoverPresentedChanged();

private:
    bool m_isPopoverPresented = false;
};

class VornCreditsHeaderPill final : public QAbstractButton {
    Q_OBJECT
public:
    VornCreditsHeaderPill(VornCreditsAccountObservable* store, QColor accentColor,
                          std::optional<VornLanguage> language = std::nullopt, QWidget* parent = nullptr);

    VornCreditsHeaderPillUIState& uiState() { return m_uiState; }
    const VornCreditsHeaderPillModel& model() const { return m_model; }
    const QColor& accentColor() const { return m_accentColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// The frameless popup window that holds the wallet; null until it was first presented.
    QWidget* walletWindow() const { return m_walletWindow; }
    VornCreditsWalletPopover* wallet() const { return m_wallet; }
    /// Where a popup of `size` goes for a pill at `anchor` (global coordinates): centred under
    /// it, moved sideways to stay inside `available`, and above the pill when there is no room below.
    static QRect walletGeometry(const QRect& anchor, const QSize& size, const QRect& available);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resync();
    void presentWallet(bool presented);
    void placeWallet();

    QPointer<VornCreditsAccountObservable> m_store;
    QColor m_accentColor;
    VornCreditsHeaderPillUIState m_uiState;
    VornCreditsHeaderPillModel m_model;
    QPointer<QWidget> m_walletWindow;
    QPointer<VornCreditsWalletPopover> m_wallet;
};
