/*
 * Offers the feedback page in one of two forms, chosen once in the constructor. The labelled style
 * hosts a `VornGlassButton` child that draws itself and reports clicks; otherwise this widget
 * paints a small capsule and tracks the mouse on its own. The other methods tell the forms apart
 * by whether `m_pill` is null. Both end in `activate`, which passes the stored values to the
 * browser opener.
 */
#include "VornKit/Chrome/VornFeedbackButton.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr const char* kSymbol = "bubble.left.and.exclamationmark.bubble.right";
constexpr double kIconPixels = 12; // the symbol at a 10-point semibold weight
constexpr double kPadX = 6.5;
constexpr double kPadY = 3;

} // namespace

VornFeedbackButton::VornFeedbackButton(std::string appName, VornAppVersion version, VornFeedbackKind kind,
                                       VornLanguage language, VornFeedbackButtonStyle style,
                                       std::optional<std::string> baseURL, QWidget* parent,
                                       VornFeedbackService::UrlOpener opener)
    : QWidget(parent), m_appName(std::move(appName)), m_version(std::move(version)), m_kind(kind),
      m_language(language), m_style(style), m_baseURL(std::move(baseURL)), m_opener(std::move(opener)) {
    const QString tooltip = QString::fromStdString(vornText("Listening to you — Report a bug or share an idea",
                                                            "Sizi dinliyoruz — Hata bildir veya fikir paylaş", language));
    setToolTip(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (style == VornFeedbackButtonStyle::labeledPill) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pill = new VornGlassButton(
            QString::fromStdString(vornText("Send Feedback & Ideas", "Geri Bildirim & Fikir Gönder", language)), this);
        m_pill->setSymbolName(kSymbol);
        m_pill->setToolTip(tooltip);
        layout->addWidget(m_pill);
        connect(m_pill, &QAbstractButton::clicked, this, &VornFeedbackButton::activate);
        // Focus given to this widget goes on to the pill, which handles the keyboard.
        setFocusProxy(m_pill);
    } else {
        setFocusPolicy(Qt::NoFocus);
        // The capsule shows only a symbol, so the tooltip text also serves as its name for
        // assistive tools.
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
    }
}

void VornFeedbackButton::activate() {
    VornFeedbackService::openInBrowser(m_appName, m_version, m_kind, m_language, m_baseURL, m_opener);
}

QSize VornFeedbackButton::sizeHint() const {
    if (m_pill != nullptr) {
        return m_pill->sizeHint();
    }
    // The capsule measures 12 + 2 * 6.5 = 25 by 12 + 2 * 3 = 18 pixels.
    return QSize(static_cast<int>(kIconPixels + 2 * kPadX), static_cast<int>(kIconPixels + 2 * kPadY));
}

void VornFeedbackButton::paintEvent(QPaintEvent*) {
    if (m_pill != nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(VornGlassTokens::surface2());
    painter.drawPath(vornCapsule(capsule));
    vornStrokeInside(painter, capsule, capsule.height() / 2, VornGlassTokens::borderSubtle());
    const QRectF icon(capsule.center().x() - kIconPixels / 2, capsule.center().y() - kIconPixels / 2, kIconPixels,
                      kIconPixels);
    // Set after the capsule is drawn, so a press dims only the symbol.
    painter.setOpacity(m_pressed ? 0.7 : 1.0);
    VornSymbols::paint(painter, icon, kSymbol, VornGlassTokens::textSecondary());
}

void VornFeedbackButton::mousePressEvent(QMouseEvent* event) {
    // Returns without the base handler, which would ignore the event and let it pass to the
    // parent.
    if (m_pill == nullptr && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VornFeedbackButton::mouseReleaseEvent(QMouseEvent* event) {
    // Only a press that began here counts. Qt sends the release here even when the pointer has
    // left, so letting go outside the capsule ends the pressed look without activating.
    if (m_pill == nullptr && event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        // The whole capsule is the hit area, padding included.
        if (vornCapsule(rect()).contains(event->position())) {
            activate();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
