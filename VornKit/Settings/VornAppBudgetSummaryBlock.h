#pragma once
// Read-only block of the current app's spending against its daily and monthly caps, a badge when a
// cap is near or reached, and the gateway's budget warnings. Embedded by the wallet and the AI card.

#include "VornKit/Credits/VornCreditsWire.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

struct VornAppBudgetSummaryModel {
    struct Badge {
        std::string text;
        QColor color;
    };
    struct SpendRow {
        std::string label;
        std::string amount;
        bool hasCap = false; // the bar is drawn and the amount is the primary colour
        double ratio = 0;
        QColor tint;
    };
    struct WarningRow {
        std::string id;
        std::string message;
        std::string symbol;
        QColor tint;
    };

    std::string title;
    std::optional<Badge> badge;
    std::vector<SpendRow> rows;  // empty without a budget
    std::string noBudgetText;    // set without a budget
    std::vector<WarningRow> warnings;

    static VornAppBudgetSummaryModel make(const std::string& appName, const std::optional<VornAppBudgetStatus>& budget,
                                          const std::vector<VornBudgetWarning>& warnings, VornLanguage language);
};

class VornAppBudgetSummaryBlock final : public QWidget {
    Q_OBJECT
public:
    VornAppBudgetSummaryBlock(std::string appName, std::optional<VornAppBudgetStatus> budget,
                              std::vector<VornBudgetWarning> warnings, VornLanguage language,
                              QWidget* parent = nullptr);

    void setInputs(std::string appName, std::optional<VornAppBudgetStatus> budget,
                   std::vector<VornBudgetWarning> warnings, VornLanguage language);
    const VornAppBudgetSummaryModel& model() const { return m_model; }

private:
    void rebuild();

    VornAppBudgetSummaryModel m_model;
};
