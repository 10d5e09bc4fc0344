#pragma once
// The toolbar capsule of the shared credits account: a health dot, the balance (or "Credits"),
// a warning triangle when something needs attention. A click toggles the wallet's presentation;
// coming on screen asks the account to refresh when its data is five minutes old.

#include "VornKit/Credits/VornCreditsAccountObservable.h"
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

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void resync();

    QPointer<VornCreditsAccountObservable> m_store;
    QColor m_accentColor;
    VornCreditsHeaderPillUIState m_uiState;
    VornCreditsHeaderPillModel m_model;
};
