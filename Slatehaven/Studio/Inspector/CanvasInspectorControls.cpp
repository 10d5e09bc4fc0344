/*
 * Two controls here are painted by hand, a leading-aligned glass button and an on/off switch, and
 * a third lays out mutually exclusive segments built from the kit's glass button. In the painted
 * ones, size hint and painting work from the same constants and fonts, so a changed measure has to
 * suit both. The segmented row leaves painting to its buttons and refits their shared font on each
 * resize. A click on a segment travels through the button group to `chosen`, while a selection
 * made in code changes the checked button without that signal.
 */
#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// The 30 by 17 track holds a 13 px knob with 2 px around it.
constexpr double knobTrackWidth = 30;
constexpr double knobTrackHeight = 17;
// The kit's glass button: its corner, padding and pressed look.
constexpr double glassRadius = 8;
constexpr double glassPadX = 11;
constexpr double glassPadY = 6;
constexpr double glassPressedOpacity = 0.78;
constexpr double contentSpacing = 8;
} // namespace

CanvasLeadingGlassButton::CanvasLeadingGlassButton(const QString& title, std::string symbol, QColor accent,
                                                   QFont titleFont, QFont symbolFont, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_accent(std::move(accent)),
      m_titleFont(std::move(titleFont)), m_symbolFont(std::move(symbolFont)) {
    setText(title);
    // With the Ignored policy a layout disregards the width hint, even as a minimum, so the button
    // can be squeezed below its title's width; the title is then elided.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Focus comes by Tab only, so a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

// Ties the symbol to its font's line height: a height of 16 gives 15.2, rounded to a 15 px square.
double CanvasLeadingGlassButton::symbolSide() const {
    return std::round(QFontMetricsF(m_symbolFont).height() * 0.95);
}

// With a 15 px symbol and a 60 px title the width is 22 + 15 + 8 + 60 = 105, which leaves
// titleRect() exactly 60. Rounding up keeps a fractional advance from being elided.
QSize CanvasLeadingGlassButton::sizeHint() const {
    const QFontMetricsF metrics(m_titleFont);
    const double content = std::max(metrics.height(), symbolSide());
    return {static_cast<int>(std::ceil(2 * glassPadX + symbolSide() + contentSpacing + metrics.horizontalAdvance(text()))),
            static_cast<int>(std::ceil(content + 2 * glassPadY))};
}

QRectF CanvasLeadingGlassButton::symbolRect() const {
    const double side = symbolSide();
    const double x = layoutDirection() == Qt::RightToLeft ? width() - glassPadX - side : glassPadX;
    return {x, (height() - side) / 2, side, side};
}

// The room is the same in both directions; only its start moves. At 200 wide with a 15 px symbol
// it is 200 - 34 - 11 = 155, starting at 34, or at 11 when right-to-left, where it ends 8 px
// before the symbol at 174. Below the fixed parts' width it stays at 0 rather than going negative.
QRectF CanvasLeadingGlassButton::titleRect() const {
    const double start = glassPadX + symbolSide() + contentSpacing;
    const double room = std::max(0.0, width() - start - glassPadX);
    return {layoutDirection() == Qt::RightToLeft ? glassPadX : start, 0, room, static_cast<double>(height())};
}

void CanvasLeadingGlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so fill, border, symbol and title fade together while pressed.
    painter.setOpacity(isDown() ? glassPressedOpacity : 1.0);
    vornFillRounded(painter, rect(), glassRadius, VornGlassTokens::surface2());
    vornStrokeInside(painter, rect(), glassRadius,
                     hasFocus() ? palette().color(QPalette::Highlight) : VornGlassTokens::borderSubtle());
    VornSymbols::paint(painter, symbolRect(), m_symbol, isEnabled() ? m_accent : VornGlassTokens::textMuted());
    const QRectF title = titleRect();
    painter.setFont(m_titleFont);
    painter.setPen(isEnabled() ? VornGlassTokens::textPrimary() : VornGlassTokens::textMuted());
    painter.drawText(title, Qt::AlignVCenter | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                     QFontMetricsF(m_titleFont).elidedText(text(), Qt::ElideRight, title.width()));
}

// Tests the pixel's centre, so (0, 0) is tried at (0.5, 0.5), and a press in a corner outside the
// curve does not count.
bool CanvasLeadingGlassButton::hitButton(const QPoint& pos) const {
    return vornContinuousRoundedRect(rect(), glassRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
}

CanvasInspectorSwitch::CanvasInspectorSwitch(const QString& title, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_accent(std::move(accent)) {
    setText(title);
    // The button base flips the checked state on a click; paintEvent() only reads it.
    setCheckable(true);
    setFont(vornFont(11.5));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// The extra 12 covers the 8 px gap and the 1 px edge with 3 to spare: a 60 px title asks for 102,
// the track starts at 71 and the title gets 63.
QSize CanvasInspectorSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + static_cast<int>(knobTrackWidth) + 12,
            std::max(metrics.height(), static_cast<int>(knobTrackHeight)) + 4};
}

void CanvasInspectorSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool trailingTrack = layoutDirection() == Qt::LeftToRight;
    const double trackX = trailingTrack ? width() - knobTrackWidth - 1 : 1;
    const QRectF track(trackX, (height() - knobTrackHeight) / 2, knobTrackWidth, knobTrackHeight);
    QPainterPath path;
    path.addRoundedRect(track, knobTrackHeight / 2, knobTrackHeight / 2);
    painter.fillPath(path, isChecked() ? m_accent : VornGlassTokens::surface3());
    const double knob = knobTrackHeight - 4;
    // QRectF's right edge is left + width, so the knob sits at left + 2 when off and at left + 15
    // when on.
    const double knobX = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    vornPaintFocusRing(painter, *this, track.adjusted(-2, -2, 2, 2), knobTrackHeight / 2 + 2);
    // The pen was switched off for the knob, and text is drawn with the pen.
    painter.setPen(VornGlassTokens::textPrimary());
    const QRectF textRect = trailingTrack ? QRectF(0, 0, trackX - 8, height())
                                          : QRectF(track.right() + 8, 0, width() - track.right() - 8, height());
    painter.drawText(textRect, Qt::AlignVCenter | (trailingTrack ? Qt::AlignLeft : Qt::AlignRight), text());
}

CanvasSegmentedPicker::CanvasSegmentedPicker(const std::vector<std::string>& titles, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(spacing));
    m_group->setExclusive(true);
    int index = 0;
    for (const std::string& title : titles) {
        auto* button = new VornGlassButton(QString::fromStdString(title), this);
        button->setCheckable(true);
        button->setHorizontalPadding(6);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The id equals the position in m_buttons, so setCurrent(), current(), segment() and
        // `chosen` all speak of the same index.
        m_group->addButton(button, index++);
        m_buttons.push_back(button);
        row->addWidget(button, 1);
        // toggled also fires for changes made in code and for the segment the exclusive group
        // unchecks, so the active look follows each of them.
        connect(button, &QAbstractButton::toggled, button, [button](bool on) { button->setActive(on); });
    }
    // A click on the segment that is already checked is reported too.
    connect(m_group, &QButtonGroup::idClicked, this, &CanvasSegmentedPicker::chosen);
}

// An index without a segment, such as the -1 of inspectorEnumIndex(), leaves the selection as it
// was.
void CanvasSegmentedPicker::setCurrent(int index) {
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    }
}

// Gives -1 while no segment is checked.
int CanvasSegmentedPicker::current() const {
    return m_group->checkedId();
}

void CanvasSegmentedPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

// Long labels (Turkish) step the shared font down until every segment's label fits, never below
// 10.5 pt; narrower still (a scroll bar beside the drawer's content), each segment is as wide as
// its label needs and the short ones give up room, so no label is cut.
void CanvasSegmentedPicker::fitLabels() {
    if (m_buttons.empty()) {
        return;
    }
    const double count = static_cast<double>(m_buttons.size());
    // Three segments in 264 px share 264 - 2 * 4 = 256, so about 85.3 each.
    const double share = (width() - spacing * (count - 1)) / count;
    // One button's label room stands for all, which holds because they get the same padding.
    const double room = m_buttons.front()->labelWidthFor(share);
    double size = 12.5;
    bool fits = false;
    for (; size >= 10.5; size -= 0.5) {
        const QFontMetricsF metrics(vornFont(size, QFont::Medium));
        fits = std::all_of(m_buttons.begin(), m_buttons.end(), [&](const VornGlassButton* button) {
            return metrics.horizontalAdvance(button->text()) <= room;
        });
        if (fits) {
            break;
        }
    }
    // When even 10.5 is too wide the loop leaves size at 10.0, and this puts 10.5 back.
    size = std::max(size, 10.5);
    const QFontMetricsF metrics(vornFont(size, QFont::Medium));
    for (VornGlassButton* button : m_buttons) {
        button->setLabelFont(vornFont(size, QFont::Medium));
        // The bracket is the part of a segment its label cannot use. If a share of 60 leaves 48
        // for the label, a 55 px label needs 55 + 12 = 67.
        const double needed = metrics.horizontalAdvance(button->text()) + (share - button->labelWidthFor(share));
        // The 0 also clears a minimum set at a narrower width, so the segments become equal again.
        button->setMinimumWidth(fits ? 0 : static_cast<int>(std::ceil(needed)));
    }
}

QAbstractButton* CanvasSegmentedPicker::segment(int index) const {
    return m_group->button(index);
}
