/*
 * Implements two custom-painted widgets: a row of equal mode segments with a cross-fading fill,
 * and a disclosure header with a chevron, title and badge. A click on a segment only calls
 * m_onSelect; the fill moves when setSelection is called, which starts a chain of scheduler ticks
 * that repaint until the fade ends. segmentRect serves painting, font fitting and hit testing
 * alike. Both widgets compute left-to-right rectangles and then mirror them for right-to-left.
 */
#include "VornKit/Design/VornExperienceModeSwitcher.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornOceanDrift.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadding = 3;
constexpr double kSpacing = 3;
constexpr double kLabelPadY = 6;
// The smallest font scale for a tight title; what still does not fit is elided in paintEvent.
constexpr double kMinScale = 0.85;
constexpr double kFrameSeconds = 1.0 / 60;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QString helpText(std::size_t modeCount, VornLanguage language) {
    if (modeCount <= 2) {
        return qs(vornText("Switch between Easy (clean) and Pro (full studio) modes · Ctrl+Shift+E",
                           "Kolay (sade) ve Pro (tam stüdyo) modları arasında geç · Ctrl+Shift+E", language));
    }
    return qs(vornText("Switch between Easy, Pro, and Ultra Studio modes · Ctrl+Shift+E",
                       "Kolay, Pro ve Ultra Stüdyo modları arasında geç · Ctrl+Shift+E", language));
}

QRectF mirrored(const QWidget& widget, QRectF rect) {
    if (widget.isRightToLeft()) {
        // In a widget 200 wide, a rectangle from 3 to 63 moves to 137 to 197.
        rect.moveLeft(widget.width() - rect.right());
    }
    return rect;
}

} // namespace

VornExperienceModeSwitcher::VornExperienceModeSwitcher(VornExperienceMode selection,
                                                       std::vector<VornExperienceMode> modes, QColor accent,
                                                       VornLanguage language, OnSelect onSelect, QWidget* parent,
                                                       VornScheduler* scheduler)
    : QWidget(parent), m_selection(selection), m_modes(std::move(modes)), m_accent(std::move(accent)),
      m_language(language), m_onSelect(std::move(onSelect)),
      m_scheduler(scheduler != nullptr ? *scheduler : VornScheduler::system()) {
    // Must precede the help text, which depends on the count, and keeps segmentRect from dividing
    // by zero modes.
    if (m_modes.empty()) {
        m_modes.assign(VornExperienceModes::twoTier.begin(), VornExperienceModes::twoTier.end());
    }
    setToolTip(helpText(m_modes.size(), language));
    setAccessibleName(toolTip());
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// A waiting tick captures this, so it is cancelled before the widget goes away.
VornExperienceModeSwitcher::~VornExperienceModeSwitcher() { m_tick.cancel(); }

// Does not call m_onSelect, so a host can call this from that callback without a loop. A mode that
// is not in m_modes leaves no segment filled once the fade is over.
void VornExperienceModeSwitcher::setSelection(VornExperienceMode selection) {
    if (selection == m_selection) {
        return;
    }
    m_previous = m_selection;
    m_selection = selection;
    m_fadeStart = m_scheduler.now();
    // Drops the tick of a fade still running, so one chain of ticks is left. In that case the
    // outgoing mode is the one that was fading in, and the older one loses its fill at once.
    m_tick.cancel();
    m_tick = m_scheduler.after(kFrameSeconds, [this] { tick(); });
    update();
}

void VornExperienceModeSwitcher::tick() {
    // update only queues the paint, so the last one runs after m_previous is cleared and shows the
    // fill at full weight.
    update();
    if (fadeProgress() < 1) {
        m_tick = m_scheduler.after(kFrameSeconds, [this] { tick(); });
    } else {
        m_previous.reset();
    }
}

double VornExperienceModeSwitcher::fadeProgress() const {
    if (!m_previous) {
        return 1;
    }
    // Measured from the clock and not by counting ticks, so a late tick moves the fade further
    // instead of making it longer.
    return vornEaseInOut((m_scheduler.now() - m_fadeStart) / crossFadeSeconds);
}

QColor VornExperienceModeSwitcher::tint(VornExperienceMode mode) const {
    return mode == VornExperienceMode::ultra ? ultraTint() : m_accent;
}

QColor VornExperienceModeSwitcher::fillColor(std::size_t index) const {
    if (index >= m_modes.size()) {
        return Qt::transparent;
    }
    const VornExperienceMode mode = m_modes[index];
    // The two weights add up to 1 during a fade: at progress 0.25 the chosen segment gets alpha
    // 0.095 and the previous one 0.285.
    double weight = 0;
    if (mode == m_selection) {
        weight = fadeProgress();
    } else if (m_previous && mode == *m_previous) {
        weight = 1 - fadeProgress();
    }
    if (weight <= 0) {
        return Qt::transparent;
    }
    QColor fill = tint(mode);
    fill.setAlphaF(static_cast<float>(0.38 * weight));
    return fill;
}

QString VornExperienceModeSwitcher::titleText(std::size_t index) const {
    return qs(VornExperienceModes::title(m_modes[index], m_language));
}

QFont VornExperienceModeSwitcher::baseTitleFont(bool chosen) const {
    return vornFont(isCompact() ? 10.5 : 11.5, chosen ? QFont::Bold : QFont::Medium);
}

double VornExperienceModeSwitcher::labelWidth(std::size_t index, const QFont& font) const {
    return iconPixels() + labelSpacing() + QFontMetricsF(font).horizontalAdvance(titleText(index));
}

QRectF VornExperienceModeSwitcher::segmentRect(std::size_t index) const {
    const double n = static_cast<double>(m_modes.size());
    // With 3 modes and a width of 192, inner is 192 - 6 - 6 = 180, each segment is 60 wide, and
    // they start at 3, 66 and 129. A widget that is too narrow gives width 0, not a negative one.
    const double inner = width() - 2 * kPadding - kSpacing * (n - 1);
    const double segment = std::max(inner / n, 0.0);
    const QRectF rect(kPadding + static_cast<double>(index) * (segment + kSpacing), kPadding, segment,
                      height() - 2 * kPadding);
    return mirrored(*this, rect);
}

QFont VornExperienceModeSwitcher::titleFont(std::size_t index) const {
    QFont font = baseTitleFont(isChosen(index));
    const double available = segmentRect(index).width() - 4;
    const double natural = labelWidth(index, font);
    if (natural > available && natural > 0) {
        // Only the text scales; the icon and gap keep their size. If those took 16, a text 50 wide
        // would get (60 - 16) / 50 = 0.88 with 60 available, and 0.68, raised to 0.85, with 50
        // available. The max avoids dividing by a zero text width.
        const double textWidth = natural - iconPixels() - labelSpacing();
        const double scale = std::clamp((available - iconPixels() - labelSpacing()) / std::max(textWidth, 1.0),
                                        kMinScale, 1.0);
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    return font;
}

QSize VornExperienceModeSwitcher::sizeHint() const {
    double widest = 0;
    double tallest = 0;
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        // Measured in bold for every mode, so the hint does not change with the selection.
        // Segments are equally wide, so the widest label sets the width for all.
        const QFont font = baseTitleFont(true);
        // The 16 exceeds the 4 that titleFont holds back, so at the hinted width no title is
        // shrunk.
        widest = std::max(widest, labelWidth(i, font) + 16);
        tallest = std::max(tallest, std::max(QFontMetricsF(font).height(), iconPixels()));
    }
    const double n = static_cast<double>(m_modes.size());
    return QSize(static_cast<int>(std::ceil(2 * kPadding + n * widest + (n - 1) * kSpacing)),
                 static_cast<int>(std::ceil(2 * kPadding + 2 * kLabelPadY + tallest)));
}

QSize VornExperienceModeSwitcher::minimumSizeHint() const {
    return QSize(static_cast<int>(m_modes.size()) * 24, sizeHint().height());
}

void VornExperienceModeSwitcher::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    vornFillRounded(painter, frame, 9, QColor::fromRgbF(1, 1, 1, 0.07f));
    vornStrokeInside(painter, frame, 9, VornGlassTokens::borderSubtle());
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        const QRectF segment = segmentRect(i);
        const QColor fill = fillColor(i);
        if (fill.alpha() > 0) {
            vornFillRounded(painter, segment, 7, fill);
        }
        const bool chosen = isChosen(i);
        const QColor foreground = chosen ? QColor(Qt::white) : VornGlassTokens::textSecondary();
        const QFont font = titleFont(i);
        const QFontMetricsF metrics(font);
        const double icon = iconPixels();
        const double gap = labelSpacing();
        const double room = std::max(segment.width() - 4 - icon - gap, 0.0);
        const QString text = metrics.elidedText(titleText(i), Qt::ElideRight, room);
        // Uses the elided text's width, so what is really shown is centred in the segment.
        const double labelW = icon + gap + metrics.horizontalAdvance(text);
        double x = segment.center().x() - labelW / 2;
        const double cy = segment.center().y();
        const bool rtl = isRightToLeft();
        const QRectF iconRect(rtl ? x + labelW - icon : x, cy - icon / 2, icon, icon);
        VornSymbols::paint(painter, iconRect, VornExperienceModes::symbolName(m_modes[i]), foreground);
        const QRectF textRect(rtl ? x : x + icon + gap, segment.top(), labelW - icon - gap, segment.height());
        painter.setFont(font);
        painter.setPen(foreground);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    }
}

void VornExperienceModeSwitcher::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        const QRectF segment = segmentRect(i);
        // Tests a rounded shape, so a release in a gap or outside a rounded corner reports
        // nothing.
        if (vornContinuousRoundedRect(segment, 7).contains(event->position()) && m_onSelect) {
            m_onSelect(m_modes[i]); // a click on the chosen segment reports it as well
            return;
        }
    }
}

void VornExperienceModeSwitcher::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Segments are placed from the current direction at paint time, so a repaint is enough to swap
    // sides.
    if (event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
}

// MARK: - Disclosure header

namespace {
constexpr double kHeaderPadX = 10;
constexpr double kHeaderPadY = 4;
constexpr double kChevronFrame = 12;
constexpr double kHeaderSpacing = 6;
constexpr double kBadgePadX = 5.5;
constexpr double kBadgePadY = 1.5;
} // namespace

VornSidebarToolsDisclosureHeader::VornSidebarToolsDisclosureHeader(QString title, bool isExpanded,
                                                                   std::optional<QString> badge, QColor tint,
                                                                   std::function<void()> onToggle, QWidget* parent)
    : QAbstractButton(parent), m_title(std::move(title)), m_expanded(isExpanded), m_badge(std::move(badge)),
      m_tint(std::move(tint)) {
    setText(m_title);
    setAccessibleName(m_title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty std::function throws when called, so it is left unconnected. The click reports the
    // toggle but does not change m_expanded here.
    if (onToggle) {
        connect(this, &QAbstractButton::clicked, this, [onToggle = std::move(onToggle)] { onToggle(); });
    }
}

bool VornSidebarToolsDisclosureHeader::showsBadge() const {
    return !m_expanded && m_badge && !m_badge->isEmpty();
}

QFont VornSidebarToolsDisclosureHeader::textFont() const { return vornFont(9.5, QFont::Bold, true); }

QRectF VornSidebarToolsDisclosureHeader::badgeRect() const {
    // An empty rectangle tells paintEvent to leave out the badge and give the title its room.
    if (!showsBadge()) {
        return {};
    }
    const QFontMetricsF metrics(textFont());
    const double w = metrics.horizontalAdvance(*m_badge) + 2 * kBadgePadX;
    const double h = metrics.height() + 2 * kBadgePadY;
    const QRectF rect(width() - kHeaderPadX - w, (height() - h) / 2, w, h);
    return mirrored(*this, rect);
}

QSize VornSidebarToolsDisclosureHeader::sizeHint() const {
    const QFontMetricsF metrics(textFont());
    double w = 2 * kHeaderPadX + kChevronFrame + kHeaderSpacing + metrics.horizontalAdvance(m_title);
    double h = metrics.height();
    // A visible badge adds 3 to the height, so the hint differs between collapsed and expanded.
    if (showsBadge()) {
        w += kHeaderSpacing + metrics.horizontalAdvance(*m_badge) + 2 * kBadgePadX;
        h += 2 * kBadgePadY;
    }
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h + 2 * kHeaderPadY)));
}

void VornSidebarToolsDisclosureHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    const double cy = height() / 2.0;
    const double chevron = 9;
    const QRectF chevronFrame = mirrored(*this, QRectF(kHeaderPadX, cy - chevron / 2, kChevronFrame, chevron));
    const QRectF chevronRect(chevronFrame.center().x() - chevron / 2, chevronFrame.top(), chevron, chevron);
    // Collapsed, the chevron points along the reading direction.
    std::string chevronName = m_expanded ? "chevron.down" : "chevron.right";
    if (!m_expanded && isRightToLeft()) {
        painter.save();
        // Flips about the chevron's own centre: the last translate acts on the coordinates first
        // and moves the centre to 0, then x is negated and the centre put back. The save and
        // restore keep the title from being mirrored.
        painter.translate(chevronRect.center());
        painter.scale(-1, 1);
        painter.translate(-chevronRect.center());
        VornSymbols::paint(painter, chevronRect, chevronName, m_tint);
        painter.restore();
    } else {
        VornSymbols::paint(painter, chevronRect, chevronName, m_tint);
    }
    const QRectF badge = badgeRect();
    const double titleLeft = kHeaderPadX + kChevronFrame + kHeaderSpacing;
    double titleRight = width() - kHeaderPadX;
    if (!badge.isEmpty()) {
        // With a header 200 wide and a badge 31 wide, the right edge goes from 190 to 153, leaving
        // the title 28 to 153.
        titleRight -= badge.width() + kHeaderSpacing;
    }
    const QRectF titleRect = mirrored(*this, QRectF(titleLeft, 0, std::max(titleRight - titleLeft, 0.0), height()));
    painter.setFont(font);
    painter.setPen(m_tint);
    painter.drawText(titleRect, Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                     metrics.elidedText(m_title, Qt::ElideRight, titleRect.width()));
    if (!badge.isEmpty()) {
        // Without this the pen set for the title would outline the capsule.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
        painter.drawPath(vornCapsule(badge));
        painter.setPen(VornGlassTokens::textMuted());
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, *m_badge);
    }
}
