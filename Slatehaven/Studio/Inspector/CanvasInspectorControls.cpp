#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornTypography.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace {
constexpr double knobTrackWidth = 30;
constexpr double knobTrackHeight = 17;
} // namespace

CanvasInspectorSwitch::CanvasInspectorSwitch(const QString& title, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_accent(std::move(accent)) {
    setText(title);
    setCheckable(true);
    setFont(vornFont(11.5));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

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
    const double knobX = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, knob, knob));
    vornPaintFocusRing(painter, *this, track.adjusted(-2, -2, 2, 2), knobTrackHeight / 2 + 2);
    painter.setPen(VornGlassTokens::textPrimary());
    const QRectF textRect = trailingTrack ? QRectF(0, 0, trackX - 8, height())
                                          : QRectF(track.right() + 8, 0, width() - track.right() - 8, height());
    painter.drawText(textRect, Qt::AlignVCenter | (trailingTrack ? Qt::AlignLeft : Qt::AlignRight), text());
}

CanvasSegmentedPicker::CanvasSegmentedPicker(const std::vector<std::string>& titles, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_group->setExclusive(true);
    int index = 0;
    for (const std::string& title : titles) {
        auto* button = new VornGlassButton(QString::fromStdString(title), this);
        button->setCheckable(true);
        button->setHorizontalPadding(6);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_group->addButton(button, index++);
        m_buttons.push_back(button);
        row->addWidget(button, 1);
        connect(button, &QAbstractButton::toggled, button, [button](bool on) { button->setActive(on); });
    }
    connect(m_group, &QButtonGroup::idClicked, this, &CanvasSegmentedPicker::chosen);
}

void CanvasSegmentedPicker::setCurrent(int index) {
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    }
}

int CanvasSegmentedPicker::current() const {
    return m_group->checkedId();
}

void CanvasSegmentedPicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitLabels();
}

// Long labels (Turkish) step the shared font down until every segment's label fits, never below 10.5 pt.
void CanvasSegmentedPicker::fitLabels() {
    if (m_buttons.empty()) {
        return;
    }
    double room = m_buttons.front()->labelWidthFor(m_buttons.front()->width());
    for (const VornGlassButton* button : m_buttons) {
        room = std::min(room, button->labelWidthFor(button->width()));
    }
    double size = 12.5;
    for (; size > 10.5; size -= 0.5) {
        const QFontMetricsF metrics(vornFont(size, QFont::Medium));
        bool fits = true;
        for (const VornGlassButton* button : m_buttons) {
            fits = fits && metrics.horizontalAdvance(button->text()) <= room;
        }
        if (fits) {
            break;
        }
    }
    for (VornGlassButton* button : m_buttons) {
        button->setLabelFont(vornFont(size, QFont::Medium));
    }
}

QAbstractButton* CanvasSegmentedPicker::segment(int index) const {
    return m_group->button(index);
}
