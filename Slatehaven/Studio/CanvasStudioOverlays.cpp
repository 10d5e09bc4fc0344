/*
 * Two child-widget strips are laid out once in their constructors and filled from the view model
 * by refresh. Control runs the other way on a click: the buttons call the view model and do not
 * touch the labels themselves. Neither strip subscribes to model changes here, so whoever owns one
 * has to call refresh after the model changes. The backgrounds are drawn in paintEvent, underneath
 * the child widgets.
 */
#include "Slatehaven/Studio/CanvasStudioOverlays.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolButton>

#include <chrono>

namespace G = VornGlassTokens;

namespace {

// Passes the length explicitly, because a string_view need not end in a null byte. Decoding as
// UTF-8 keeps letters such as the "Ç" of "Çık" intact.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Starts from the widget's current palette, so its other colour roles survive. Both text roles are
// set because labels draw with WindowText and buttons with ButtonText.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

} // namespace

// MARK: CanvasLastActionBanner

CanvasLastActionBanner::CanvasLastActionBanner(CanvasStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel) {
    setObjectName(QStringLiteral("lastActionBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 5, 14, 5);
    row->setSpacing(8);
    m_icon = new VornSymbolView("checkmark.circle.fill", 11, G::success(), this);
    row->addWidget(m_icon);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(vornFont(VornTextStyle::caption));
    // The Ignored width policy keeps a long message from widening the banner through its size
    // hint. The label gets the space the icon, time and close button leave, through its stretch of
    // 1.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextColour(m_message, QColor(255, 255, 255, qRound(0.92 * 255)));
    row->addWidget(m_message, 1);
    m_time = new QLabel(this);
    m_time->setFont(vornFont(VornTextStyle::caption2, QFont::Normal, true));
    setTextColour(m_time, G::textMuted());
    row->addWidget(m_time);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("bannerClose"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    close->setIcon(QIcon(VornSymbols::pixmap("xmark", 10, G::textMuted(), devicePixelRatioF())));
    close->setIconSize(QSize(10, 10));
    connect(close, &QToolButton::clicked, this, [this] { m_viewModel.dismissLastAction(); });
    m_close = close;
    row->addWidget(close);
    // Comes last because refresh writes to the icon, message and time widgets, which must exist by
    // then.
    refresh();
}

// Reads the moment as milliseconds since the Unix epoch, converts it to local time and drops the
// date, so two moments a day apart can give the same text.
QString CanvasLastActionBanner::timeText(VornScheduler::WallClock moment) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
    const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds).toLocalTime().time();
    const QLocale locale = QLocale::system();
    // The long format names the zone ("t"); the banner shows hours, minutes and seconds only.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Cuts the zone marker together with any brackets and spaces around it: "HH:mm:ss t" becomes
    // "HH:mm:ss", and "h:mm:ss AP (t)" becomes "h:mm:ss AP". Just the lower-case t matches, so the
    // hour, minute, second and AM/PM fields stay.
    format.remove(QRegularExpression(QStringLiteral("\\s*\\(?t+\\)?\\s*")));
    return locale.toString(time, format.trimmed());
}

void CanvasLastActionBanner::refresh() {
    const auto& message = m_viewModel.lastActionMessage();
    m_message->setText(message ? q(*message) : QString());
    m_isError = m_viewModel.lastActionIsError();
    m_icon->setSymbol(m_isError ? "exclamationmark.triangle.fill" : "checkmark.circle.fill",
                      m_isError ? G::danger() : G::success());
    const auto& moment = m_viewModel.lastActionTimestamp();
    // Without a timestamp the label is hidden and keeps its old text, which is replaced before it
    // can show again because both happen in this method.
    m_time->setVisible(moment.has_value());
    if (moment) {
        m_time->setText(timeText(*moment));
    }
    // The background tint depends on m_isError, which no child widget repaints for, so the banner
    // itself is scheduled for a repaint.
    update();
}

void CanvasLastActionBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor tint = m_isError ? G::danger() : G::success();
    tint.setAlphaF(0.12f);
    painter.fillRect(rect(), tint);
}

// MARK: CanvasSlideBar

CanvasSlideBar::CanvasSlideBar(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("slideBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    // Ties the bar's size to its contents, so it grows when the counter goes from "9 / 9" to "10 /
    // 10" or Exit changes language. Resizing it from outside has no lasting effect.
    row->setSizeConstraint(QLayout::SetFixedSize);
    m_previous = new VornGlassButton(QString(), this);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { m_viewModel.presentPreviousFrame(); });
    m_counter = new QLabel(this);
    m_counter->setFont(vornFont(12, QFont::Bold, true));
    setTextColour(m_counter, Qt::white);
    m_next = new VornGlassButton(QString(), this);
    connect(m_next, &QAbstractButton::clicked, this, [this] { m_viewModel.presentNextFrame(); });
    m_exit = new VornPrimaryButton(QString(), this);
    connect(m_exit, &QAbstractButton::clicked, this, [this] { m_viewModel.stopFramePresentation(); });
    // Without focus on the items, a click on the bar leaves the keyboard focus where it was.
    for (QWidget* item : {static_cast<QWidget*>(m_previous), static_cast<QWidget*>(m_counter),
                          static_cast<QWidget*>(m_next), static_cast<QWidget*>(m_exit)}) {
        item->setFocusPolicy(Qt::NoFocus);
        row->addWidget(item);
    }
    refresh();
}

// A switch between left-to-right and right-to-left mirrors the row by itself, but the chevron
// symbols are chosen in refresh and have to be picked again.
void CanvasSlideBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        refresh();
    }
    QWidget::changeEvent(event);
}

void CanvasSlideBar::refresh() {
    // The chevrons point the way the mirrored row reads.
    const bool rtl = isRightToLeft();
    m_previous->setSymbolName(rtl ? "chevron.right" : "chevron.left");
    m_next->setSymbolName(rtl ? "chevron.left" : "chevron.right");
    // The model counts frames from 0 and the label from 1: index 2 of 5 frames reads "3 / 5". With
    // no active frame and no frames at all the fallbacks give "1 / 1" rather than "1 / 0".
    const int index = m_viewModel.activePresentationFrameIndex().value_or(0);
    const int total = std::max(static_cast<int>(m_viewModel.engine().orderedFrames().size()), 1);
    m_counter->setText(q(m_viewModel.t("Slide ", "Slayt ")) + QString::number(index + 1) + QStringLiteral(" / ") +
                       QString::number(total));
    m_exit->setText(q(m_viewModel.t("Exit", "Çık")));
}

void CanvasSlideBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px outline on whole pixels inside the widget. A bar 40 px
    // high gives a body of 39 and a radius of 19.5, which makes the ends full half circles.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = body.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(body, radius, radius);
    painter.fillPath(capsule, QColor(0, 0, 0, qRound(0.78 * 255)));
    QColor outline = m_accent;
    outline.setAlphaF(0.65f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(capsule);
}
