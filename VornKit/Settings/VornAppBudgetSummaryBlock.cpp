/*
 * Turns a budget status and a list of warnings into display-ready rows, then draws them. The work
 * is split in two: make() computes the wording, colours and ratios without touching a widget, and
 * rebuild() lays out whatever the model holds. Each call of setInputs() replaces the model and
 * recreates the child widgets, so no row keeps state between updates. The layout has to exist
 * before the first rebuild, which the constructor sees to.
 */
#include "VornKit/Settings/VornAppBudgetSummaryBlock.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Settings/VornCompactProgressBar.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

bool isSet(const std::optional<double>& cap) {
    // A missing cap, 0, a negative number and NaN all count as no cap, so a cap that passes can be
    // divided by.
    return cap && *cap > 0;
}

// Whole percent of a ratio; a ratio that is not finite reads 0, and the clamp comes before the
// conversion so no ratio can overflow it.
long percentOf(double ratio) {
    if (!std::isfinite(ratio))
        return 0;
    // A ratio of 0.804 becomes 80.4 and reads 80; 12.5 becomes 1250 and is held at 999; a negative
    // ratio reads 0.
    return std::lround(std::clamp(ratio * 100, 0.0, 999.0));
}

VornAppBudgetSummaryModel::SpendRow spendRow(std::string label, double spent, const std::optional<double>& limit,
                                             const std::optional<double>& ratio, bool budgetExceeded,
                                             VornLanguage language) {
    VornAppBudgetSummaryModel::SpendRow row;
    row.label = std::move(label);
    // A ratio supplied with the budget wins over one worked out here. Without it, 30 spent of a
    // cap of 40 gives 0.75, and a row without a cap gets 0 instead of a division by zero.
    double r = ratio ? *ratio : (isSet(limit) ? spent / *limit : 0);
    // Covers a supplied ratio as well as a computed one, so the comparisons and the bar below get
    // a finite number.
    if (!std::isfinite(r))
        r = 0;
    row.ratio = r;
    const std::string unit = vornText("cr", "kr", language);
    const std::string spentText = VornCreditsUIFormatter::formatCredits(spent, language);
    // Follows the limit, not the ratio: a supplied ratio without a positive limit still produces a
    // row without a bar.
    row.hasCap = isSet(limit);
    if (row.hasCap) {
        row.amount = spentText + " / " + VornCreditsUIFormatter::formatCredits(*limit, language) + " " + unit + " (" +
                     VornCreditsUIFormatter::formatCredits(percentOf(r), language) + "%)";
        const bool exceeded = budgetExceeded && r >= 1;
        // The colour follows the exact ratio, not the rounded percentage. At 0.996 the text reads
        // 100% while the tint is still the warning colour; danger starts at 1 and warning at 0.8.
        row.tint = (r >= 1 || exceeded) ? VornGlassTokens::danger()
                   : r >= 0.8           ? VornGlassTokens::warning()
                                        : VornGlassTokens::success();
    } else {
        // The tint stays unset in this branch, which works because rebuild() reads it just for
        // rows with a cap.
        row.amount = spentText + " " + unit + " · " + vornText("No cap", "Limitsiz", language);
    }
    return row;
}

QColor withOpacity(QColor color, double opacity) {
    // The colour was taken by value, so the caller's tint keeps its own opacity.
    color.setAlphaF(opacity);
    return color;
}

// A rounded tinted frame behind a badge or a warning row.
class TintedFrame final : public QWidget {
public:
    // A negative radius asks for fully rounded ends, and a fully transparent stroke asks for no
    // outline.
    TintedFrame(QColor fill, QColor stroke, double radius) : m_fill(std::move(fill)), m_stroke(std::move(stroke)), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_stroke.alpha() == 0 ? QPen(Qt::NoPen) : QPen(m_stroke, 1));
        painter.setBrush(m_fill);
        // The half-pixel inset keeps a stroke of width 1 inside the widget's edges, where it would
        // otherwise be cut in half.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Worked out at paint time because the height is known then: a frame 20 high leaves 19
        // after the inset and gets a radius of 9.5.
        const double radius = m_radius < 0 ? r.height() / 2 : m_radius;
        painter.drawRoundedRect(r, radius, radius);
    }

private:
    QColor m_fill, m_stroke;
    double m_radius;
};

} // namespace

VornAppBudgetSummaryModel VornAppBudgetSummaryModel::make(const std::string& appName,
                                                          const std::optional<VornAppBudgetStatus>& budget,
                                                          const std::vector<VornBudgetWarning>& warnings,
                                                          VornLanguage language) {
    VornAppBudgetSummaryModel model;
    model.title = vornText(appName + " Spending", appName + " Harcaması", language);
    if (budget) {
        // Reached is tested before near, so a budget carrying both flags shows the stronger badge.
        // With neither flag there is no badge.
        if (budget->exceeded)
            model.badge = Badge{vornText("Cap Reached", "Limit Doldu", language), VornGlassTokens::danger()};
        else if (budget->nearLimit)
            model.badge = Badge{vornText("Near Cap", "Limite Yakın", language), VornGlassTokens::warning()};
        // With a budget there are two rows, today first, even when neither has a cap.
        model.rows.push_back(spendRow(vornText("Today", "Bugün", language), budget->spentTodayCredits,
                                      budget->dailyLimitCredits, budget->dailyRatio, budget->exceeded, language));
        model.rows.push_back(spendRow(vornText("This Month", "Bu Ay", language), budget->spentMonthCredits,
                                      budget->monthlyLimitCredits, budget->monthlyRatio, budget->exceeded, language));
    } else {
        model.noBudgetText = vornText("No spending cap configured for " + appName + " yet.",
                                      appName + " için henüz harcama limiti tanımlanmadı.", language);
    }
    // Warnings are copied in the order given and do not depend on a budget being present.
    for (const VornBudgetWarning& warning : warnings) {
        const bool critical = warning.isCritical();
        model.warnings.push_back({warning.id(), warning.message,
                                  critical ? "exclamationmark.octagon.fill" : "exclamationmark.triangle.fill",
                                  critical ? VornGlassTokens::danger() : VornGlassTokens::warning()});
    }
    return model;
}

VornAppBudgetSummaryBlock::VornAppBudgetSummaryBlock(std::string appName, std::optional<VornAppBudgetStatus> budget,
                                                     std::vector<VornBudgetWarning> warnings, VornLanguage language,
                                                     QWidget* parent)
    : QWidget(parent) {
    // Passing `this` installs the layout on the widget; rebuild() relies on it being a QVBoxLayout
    // when it casts.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    setInputs(std::move(appName), std::move(budget), std::move(warnings), language);
}

void VornAppBudgetSummaryBlock::setInputs(std::string appName, std::optional<VornAppBudgetStatus> budget,
                                          std::vector<VornBudgetWarning> warnings, VornLanguage language) {
    // The model is built in full before any widget is touched, and rebuild() reads nothing else.
    m_model = VornAppBudgetSummaryModel::make(appName, budget, warnings, language);
    rebuild();
}

void VornAppBudgetSummaryBlock::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // takeAt() hands over the item and returns null once the layout is empty, which ends the loop.
    // A layout item does not own its widget, so both are deleted; a deleted row takes its own
    // children and inner layout with it.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        delete item;
    }
    column->setSpacing(8);

    // Created without a parent; adding it to the column makes it a child of this block. The rows
    // below work the same way.
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    headerRow->addWidget(new VornSymbolView("gauge.with.dots.needle.33percent", 11, VornGlassTokens::textSecondary()));
    headerRow->addWidget(vornCreditsLabel(m_model.title, VornGlassTokens::textPrimary(), vornFont(11.5, vornSemibold)));
    headerRow->addStretch(1);
    if (m_model.badge) {
        // A faint fill of the badge's own colour, with no outline and the negative radius that
        // gives a capsule.
        auto* badge = new TintedFrame(withOpacity(m_model.badge->color, 0.16), Qt::transparent, -1);
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(6, 2, 6, 2);
        badgeRow->addWidget(vornCreditsLabel(m_model.badge->text, m_model.badge->color, vornFont(10, vornSemibold)));
        headerRow->addWidget(badge);
    }
    column->addWidget(header);

    for (const auto& row : m_model.rows) {
        auto* block = new QWidget;
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* first = new QHBoxLayout;
        first->setSpacing(6);
        first->addWidget(vornCreditsLabel(row.label, VornGlassTokens::textSecondary(), vornFont(11)));
        first->addStretch(1);
        first->addWidget(vornCreditsLabel(row.amount, row.hasCap ? VornGlassTokens::textPrimary() : VornGlassTokens::textSecondary(),
                                    vornFont(11, row.hasCap ? QFont::Medium : QFont::Normal)));
        lines->addLayout(first);
        // The bar gets the raw ratio, which may exceed 1; its own fill calculation limits it.
        if (row.hasCap)
            lines->addWidget(new VornCompactProgressBar(row.ratio, row.tint));
        column->addWidget(block);
    }
    if (!m_model.noBudgetText.empty()) {
        QLabel* line = vornCreditsLabel(m_model.noBudgetText, VornGlassTokens::textMuted(), vornFont(11));
        line->setWordWrap(true);
        column->addWidget(line);
    }
    // The container is created only when there is something to show, so an empty list adds no
    // extra gap to the column.
    if (!m_model.warnings.empty()) {
        auto* area = new QWidget;
        auto* stack = new QVBoxLayout(area);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(5);
        for (const auto& warning : m_model.warnings) {
            auto* frame = new TintedFrame(withOpacity(warning.tint, 0.14), withOpacity(warning.tint, 0.32), 8);
            auto* row = new QHBoxLayout(frame);
            row->setContentsMargins(8, 6, 8, 6);
            row->setSpacing(6);
            auto* symbol = new VornSymbolView(warning.symbol, 11, warning.tint);
            // Aligned to the top so that the symbol stays beside the first line when the message
            // wraps.
            row->addWidget(symbol, 0, Qt::AlignTop);
            QLabel* message = vornCreditsLabel(warning.message, VornGlassTokens::textPrimary(), vornFont(11));
            message->setWordWrap(true);
            row->addWidget(message, 1);
            stack->addWidget(frame);
        }
        column->addWidget(area);
    }
}
