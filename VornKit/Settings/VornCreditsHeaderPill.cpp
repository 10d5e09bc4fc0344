#include "VornKit/Settings/VornCreditsHeaderPill.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

constexpr double padX = 9;
constexpr double padY = 4.5;
constexpr double gap = 5;
constexpr double dot = 7;
constexpr double symbolSize = 10;
constexpr const char* warningSymbol = "exclamationmark.triangle.fill";

QFont labelFont() {
    return vornFont(11.5, vornSemibold);
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

std::string portalHost() {
    return VornCreditsAccountManager::defaultPortalHost();
}

} // namespace

VornCreditsHeaderPillModel VornCreditsHeaderPillModel::make(const VornCreditsAccountObservable& store,
                                                            VornLanguage language) {
    VornCreditsHeaderPillModel model;
    const VornCreditsHealthStatus health = store.healthStatus();
    model.borderColor = VornGlassTokens::borderSubtle();
    switch (health) {
    case VornCreditsHealthStatus::disconnected: model.dotColor = VornGlassTokens::textMuted(); break;
    case VornCreditsHealthStatus::healthy: model.dotColor = VornGlassTokens::success(); break;
    case VornCreditsHealthStatus::warning:
        model.dotColor = VornGlassTokens::warning();
        model.borderColor = withOpacity(VornGlassTokens::warning(), 0.55);
        break;
    case VornCreditsHealthStatus::critical:
        model.dotColor = VornGlassTokens::danger();
        model.borderColor = withOpacity(VornGlassTokens::danger(), 0.65);
        break;
    }

    const auto& profile = store.profile();
    const std::vector<VornBudgetWarning> warnings = store.budgetWarnings();
    const bool connected = store.isSignedIn() && profile.has_value();
    if (connected) {
        const std::string amount =
            VornCreditsUIFormatter::creditAmountText(profile->availableMicros, profile->creditUnitMicros, language);
        model.label = amount;
        model.tooltip = amount + " · " + profile->email.value_or(portalHost());
        if (!warnings.empty())
            model.tooltip += " — " + warnings.front().message;
    } else {
        model.label = vornText("Credits", "Kredi", language);
        const std::string host = portalHost();
        model.tooltip = vornText("Connect your " + host + " shared credits wallet",
                                 host + " ortak kredi cüzdanınızı bağlayın", language);
    }
    model.showsWarning = store.isSignedIn() && ((profile && profile->lowBalance) || !warnings.empty() ||
                                                store.hasWarningOrAlert());
    model.warningColor =
        health == VornCreditsHealthStatus::critical ? VornGlassTokens::danger() : VornGlassTokens::warning();
    return model;
}

void VornCreditsHeaderPillUIState::setPopoverPresented(bool presented) {
    if (m_isPopoverPresented == presented)
        return;
    m_isPopoverPresented = presented;
    emit isPopoverPresentedChanged();
}

VornCreditsHeaderPill::VornCreditsHeaderPill(VornCreditsAccountObservable* store, QColor accentColor,
                                             std::optional<VornLanguage> language, QWidget* parent)
    : QAbstractButton(parent), m_store(store), m_accentColor(std::move(accentColor)), m_uiState(language) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(store, &VornCreditsAccountObservable::changed, this, &VornCreditsHeaderPill::resync);
    connect(&m_uiState, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornCreditsHeaderPill::resync);
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_uiState.setPopoverPresented(!m_uiState.isPopoverPresented()); });
    resync();
}

void VornCreditsHeaderPill::resync() {
    if (!m_store)
        return;
    m_model = VornCreditsHeaderPillModel::make(*m_store, m_uiState.language());
    setText(QString::fromStdString(m_model.label));
    // Gateway texts (the e-mail, warnings) must not be read as markup: escaped, in a rich-text frame.
    setToolTip("<qt>" + QString::fromStdString(m_model.tooltip).toHtmlEscaped() + "</qt>");
    setAccessibleName(text());
    updateGeometry();
    update();
}

QSize VornCreditsHeaderPill::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    double width = padX * 2 + dot + gap + metrics.horizontalAdvance(text());
    if (m_model.showsWarning)
        width += gap + symbolSize;
    const double height = std::max(metrics.height(), dot) + padY * 2;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void VornCreditsHeaderPill::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    if (m_store)
        m_store->refreshIfStale(300);
}

bool VornCreditsHeaderPill::hitButton(const QPoint& pos) const {
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return capsule.contains(pos);
}

void VornCreditsHeaderPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_model.borderColor, 1));
    painter.setBrush(isDown() ? VornGlassTokens::surface3() : VornGlassTokens::surface2());
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double cy = r.center().y();
    double x = padX;
    auto place = [&](double w) {
        const double left = rtl ? width() - x - w : x;
        x += w + gap;
        return left;
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_model.dotColor);
    painter.drawEllipse(QRectF(place(dot), cy - dot / 2, dot, dot));
    const QFont font = labelFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    painter.setFont(font);
    painter.setPen(VornGlassTokens::textPrimary());
    painter.drawText(QRectF(place(textWidth), 0, textWidth, height()), Qt::AlignCenter, text());
    if (m_model.showsWarning)
        VornSymbols::paint(painter, QRectF(place(symbolSize), cy - symbolSize / 2, symbolSize, symbolSize),
                           warningSymbol, m_model.warningColor);
}
