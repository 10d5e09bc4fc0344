/*
 * Shows the account's balance and health as a capsule button and runs the wallet popup that
 * belongs to it. An account or language change leads to resync, which builds a fresh model; sizing
 * and painting then read that model and the button text, not the account. Opening and closing go
 * through one flag in the UI state: a click flips it, and its change signal shows or hides the
 * window. The window in turn clears the flag when it hides, so the two agree whichever side moved
 * first. The window and wallet are built on first use and reused afterwards.
 */
#include "VornKit/Settings/VornCreditsHeaderPill.h"

#include "VornKit/Credits/VornCreditsAccountManager.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Settings/VornCreditsLabel_p.h"
#include "VornKit/Settings/VornCreditsRows_p.h"
#include "VornKit/Settings/VornCreditsUIFormatter.h"
#include "VornKit/Settings/VornCreditsWalletPopover.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace {

// sizeHint adds up these measures and paintEvent steps through the same ones, so a part added to
// one must be added to the other.
constexpr double padX = 9;
constexpr double padY = 4.5;
constexpr double gap = 5;
constexpr double dot = 7;
constexpr double symbolSize = 10;
constexpr const char* warningSymbol = "exclamationmark.triangle.fill";
// The distance between pill and popup, kept both below and above the pill.
constexpr int walletGap = 6;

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

// The wallet's window: a frameless popup that sizes itself to the wallet and reports when it
// closes, whatever closed it.
class WalletWindow final : public QWidget {
public:
    WalletWindow(QWidget* anchor, std::function<void()> onHide)
        : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_onHide(std::move(onHide)) {
        setAttribute(Qt::WA_TranslucentBackground, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Ties the window to the layout's size hint, so a wallet that changes size resizes the
        // window, which the pill's event filter then sees.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A click on the pill that closes the wallet must not reach the pill and open it again.
        if (!rect().contains(event->position().toPoint()) && m_anchor &&
            m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint())))
            setAttribute(Qt::WA_NoMouseReplay);
        // For a popup, the base handler closes the window on an outside press, so the replay
        // attribute has to be set before this call.
        QWidget::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        // The window is reused, so a block left by an earlier press on the pill is lifted here;
        // otherwise outside clicks elsewhere would be swallowed too.
        setAttribute(Qt::WA_NoMouseReplay, false);
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        // Runs for Escape, an outside press and a hide by the pill alike. In the last case the
        // flag is already false, and the setter's equality check ends the round trip.
        m_onHide();
    }

private:
    QPointer<QWidget> m_anchor;
    std::function<void()> m_onHide;
};

} // namespace

VornCreditsHeaderPillModel VornCreditsHeaderPillModel::make(const VornCreditsAccountObservable& store,
                                                            VornLanguage language) {
    VornCreditsHeaderPillModel model;
    const VornCreditsHealthStatus health = store.healthStatus();
    model.dotColor = vornHealthDotColor(health);
    model.borderColor = health == VornCreditsHealthStatus::warning    ? withOpacity(model.dotColor, 0.55)
                        : health == VornCreditsHealthStatus::critical ? withOpacity(model.dotColor, 0.65)
                                                                      : VornGlassTokens::borderSubtle();

    const auto& profile = store.profile();
    const std::vector<VornBudgetWarning> warnings = store.budgetWarnings();
    // Being signed in is not enough: until a profile has arrived the pill keeps the "Credits"
    // label and the connect tooltip.
    const bool connected = store.isSignedIn() && profile.has_value();
    if (connected) {
        const std::string amount =
            VornCreditsUIFormatter::creditAmountText(profile->availableMicros, profile->creditUnitMicros, language);
        model.label = amount;
        // The portal host stands in when the profile has no e-mail. If there are budget warnings,
        // only the first one's message is appended.
        model.tooltip = amount + " · " + profile->email.value_or(portalHost());
        if (!warnings.empty())
            model.tooltip += " — " + warnings.front().message;
    } else {
        model.label = vornText("Credits", "Kredi", language);
        const std::string host = portalHost();
        model.tooltip = vornText("Connect your " + host + " shared credits wallet",
                                 host + " ortak kredi cüzdanınızı bağlayın", language);
    }
    // Needs a sign-in but no profile, so the triangle can also appear beside the plain "Credits"
    // label when a budget warning or an alert exists.
    model.showsWarning = store.isSignedIn() && ((profile && profile->lowBalance) || !warnings.empty() ||
                                                store.hasWarningOrAlert());
    // Set even when no triangle is shown; showsWarning decides whether it is painted.
    model.warningColor =
        health == VornCreditsHealthStatus::critical ? VornGlassTokens::danger() : VornGlassTokens::warning();
    return model;
}

void VornCreditsHeaderPillUIState::setPopoverPresented(bool presented) {
    // Stops the loop between flag and window: hiding the window sets the flag, and the flag's
    // signal hides the window.
    if (m_isPopoverPresented == presented)
        return;
    m_isPopoverPresented = presented;
    emit isPopoverPresentedChanged();
}

// The accent colour is not used in the pill's own painting; it is kept for the wallet.
VornCreditsHeaderPill::VornCreditsHeaderPill(VornCreditsAccountObservable* store, QColor accentColor,
                                             std::optional<VornLanguage> language, QWidget* parent)
    : QAbstractButton(parent), m_store(store), m_accentColor(std::move(accentColor)), m_uiState(language) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(store, &VornCreditsAccountObservable::changed, this, &VornCreditsHeaderPill::resync);
    connect(&m_uiState, &VornLanguageAwareUIState::languageRevisionChanged, this, &VornCreditsHeaderPill::resync);
    // The click changes only the flag, so code that calls setPopoverPresented opens and closes the
    // wallet by the same path.
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_uiState.setPopoverPresented(!m_uiState.isPopoverPresented()); });
    connect(&m_uiState, &VornCreditsHeaderPillUIState::isPopoverPresentedChanged, this,
            [this] { presentWallet(m_uiState.isPopoverPresented()); });
    resync();
}

QRect VornCreditsHeaderPill::walletGeometry(const QRect& anchor, const QSize& size, const QRect& available) {
    // QRect's bottom() is the last row inside, hence the + 1. A pill at (100, 10) sized 80 x 22
    // has centre x 139 and bottom 31, so a 300 x 400 popup starts at (-11, 38).
    QRect frame(QPoint(anchor.center().x() - size.width() / 2, anchor.bottom() + 1 + walletGap), size);
    // Goes above only if the popup fits there whole. With 900 rows available from 0 and a pill top
    // at 800, a 400 high popup would end below the screen, and 800 - 6 - 400 = 394 is its new top.
    if (frame.bottom() > available.bottom() && anchor.top() - walletGap - size.height() >= available.top())
        frame.moveBottom(anchor.top() - 1 - walletGap);
    // The inner max keeps the upper bound from dropping under the lower one, which std::clamp does
    // not allow; a popup wider than the screen then lines up with the left edge. A left of -11
    // becomes 0 on a screen starting at 0.
    frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - size.width())));
    frame.moveTop(std::max(frame.top(), available.top()));
    return frame;
}

void VornCreditsHeaderPill::presentWallet(bool presented) {
    if (!presented) {
        if (m_walletWindow)
            m_walletWindow->hide();
        return;
    }
    if (!m_store)
        return;
    if (!m_walletWindow) {
        QPointer<VornCreditsHeaderPill> self(this);
        // The callback holds a QPointer, so it does nothing once the pill has been destroyed.
        auto* window = new WalletWindow(this, [self] {
            if (self)
                self->m_uiState.setPopoverPresented(false);
        });
        // Passes on the language override, not the language resolved at this moment.
        m_wallet = new VornCreditsWalletPopover(m_store, m_accentColor, m_uiState.languageOverride(), window);
        window->layout()->addWidget(m_wallet);
        m_walletWindow = window;
        // The wallet grows and shrinks with its content (signing in, opening the caps): keep it placed.
        window->installEventFilter(this);
    }
    // Size first, then place, then show: placement reads the window's size, and the popup should
    // first appear where it belongs.
    m_walletWindow->adjustSize();
    placeWallet();
    m_walletWindow->show();
    m_walletWindow->raise();
    m_walletWindow->activateWindow();
}

void VornCreditsHeaderPill::placeWallet() {
    if (!m_walletWindow)
        return;
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    QScreen* screen = this->screen();
    // Without a screen, a large area starting at the pill's corner serves as the bounds.
    const QRect available = screen ? screen->availableGeometry() : QRect(anchor.topLeft(), QSize(4096, 4096));
    const QRect frame = walletGeometry(anchor, m_walletWindow->size(), available);
    if (m_walletWindow->pos() != frame.topLeft())
        m_walletWindow->move(frame.topLeft());
}

// Reacts to Resize alone, so the move made by placeWallet does not call it again. The event still
// reaches the window.
bool VornCreditsHeaderPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_walletWindow && event->type() == QEvent::Resize)
        placeWallet();
    return QAbstractButton::eventFilter(watched, event);
}

void VornCreditsHeaderPill::resync() {
    // Once the account object is gone, the last model stays on display.
    if (!m_store)
        return;
    m_model = VornCreditsHeaderPillModel::make(*m_store, m_uiState.language());
    setText(QString::fromStdString(m_model.label));
    // Gateway texts (the e-mail, warnings) must not be read as markup: escaped, in a rich-text frame.
    setToolTip(vornPlainToolTip(QString::fromStdString(m_model.tooltip)));
    setAccessibleName(text());
    // The size hint depends on the label and the triangle, and the size policy is fixed, so the
    // layout must be told to ask again.
    updateGeometry();
    update();
}

QSize VornCreditsHeaderPill::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // A 42.3 wide label gives 18 + 7 + 5 + 42.3 = 72.3, rounded up to 73; the triangle adds 5 +
    // 10, giving 88. Rounding up keeps the text from being cut.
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

// Limits presses to the painted capsule, so the corners outside its round ends do not count.
bool VornCreditsHeaderPill::hitButton(const QPoint& pos) const {
    const QRectF r(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return capsule.contains(pos);
}

void VornCreditsHeaderPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_model.borderColor, 1));
    painter.setBrush(isDown() ? VornGlassTokens::surface3() : VornGlassTokens::surface2());
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double cy = r.center().y();
    double x = padX;
    // Returns the left edge for the next part and moves x past it, so it must be called once per
    // part, in reading order. At width 88 the dot lands at 9, or at 88 - 9 - 7 = 72 from right to
    // left; x is then 21.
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
    vornPaintFocusRing(painter, *this, height() / 2.0);
}
