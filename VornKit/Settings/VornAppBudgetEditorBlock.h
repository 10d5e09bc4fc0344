#pragma once
// Collapsible editor of the current app's daily and monthly caps: two fields, a message line,
// Save and Clear. Validates input and calls the account; the gateway's own failures reach the
// user through the account's lastError, shown by the host.

#include "VornKit/Credits/VornCreditsAccountObservable.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class VornGlassButton;
class VornPrimaryButton;
class VornCreditsChevron;

class VornBudgetEditorUIState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isExpanded = false;
    std::string dailyLimitText;
    std::string monthlyLimitText;
    std::optional<std::string> validationError;
    std::optional<std::string> savedNotice;

    /// Loads the fields from the caps and clears the input error.
    void hydrate(const std::optional<VornAppBudgetStatus>& budget);
    /// Opens (loading the fields from the account) or closes the panel.
    void toggle(const VornCreditsAccountObservable& store);
    /// Validates both fields in `language` and, when both read, asks the account to store them.
    void saveCaps(VornCreditsAccountObservable& store, VornLanguage language);
    /// Puts a message shown in another language into `language`.
    void relocalize(VornLanguage language);
    /// Asks the account to remove the caps; empties the fields when it did.
    void clearCaps(VornCreditsAccountObservable& store, VornLanguage language);

signals:
    void changed();
};

class VornAppBudgetEditorBlock final : public QWidget {
    Q_OBJECT
public:
    VornAppBudgetEditorBlock(VornCreditsAccountObservable* store, VornLanguage language, QWidget* parent = nullptr);

    VornBudgetEditorUIState& uiState() { return m_uiState; }
    void setLanguage(VornLanguage language);

    QLineEdit* dailyField() const { return m_daily; }
    QLineEdit* monthlyField() const { return m_monthly; }

    /// Whether Clear is offered: the current budget has a cap above 0.
    static bool offersClear(const std::optional<VornAppBudgetStatus>& budget);

private:
    void resync();
    std::string t(std::string_view en, std::string_view tr) const;

    QPointer<VornCreditsAccountObservable> m_store;
    VornLanguage m_language;
    VornBudgetEditorUIState m_uiState;
    VornCreditsChevron* m_chevron = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_action = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_dailyCaption = nullptr;
    QLabel* m_monthlyCaption = nullptr;
    QLineEdit* m_daily = nullptr;
    QLineEdit* m_monthly = nullptr;
    QLabel* m_message = nullptr;
    VornPrimaryButton* m_save = nullptr;
    VornGlassButton* m_clear = nullptr;
};
