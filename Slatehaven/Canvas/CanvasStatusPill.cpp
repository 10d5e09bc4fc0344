/*
 * Shows zoom, counts and a snapping mark in one row on a painted capsule. The constructor builds
 * every child once and calls setContent(), which from then on rewrites the texts, shows or hides
 * the snapping part and resizes the pill. paintEvent() draws only the capsule; the children draw
 * themselves on top of it.
 */
#include "Slatehaven/Canvas/CanvasStatusPill.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornProductPalette.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Model/CanvasViewport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedSize(1, 11);
    // A plain child widget paints no background of its own; filling it with the palette's Window
    // colour is what draws the line.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, VornGlassTokens::borderStrong());
    line->setPalette(palette);
    return line;
}

QLabel* label(QWidget* parent, const QFont& font, const QColor& color) {
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    return text;
}

} // namespace

CanvasStatusPill::CanvasStatusPill(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the pill and its children to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(12, 6, 12, 6);
    m_row->setSpacing(10);
    m_zoom = label(this, vornFont(11, vornSemibold, true), accentColor(VornProductPalette::deepIndigo));
    m_countsDivider = divider(this);
    m_counts = label(this, vornFont(11), VornGlassTokens::textSecondary());
    m_snapDivider = divider(this);
    // The icon and its label share one widget, so one setVisible() hides both and
    // visibleItemCount() counts them as one item.
    m_snap = new QWidget(this);
    auto* snapRow = new QHBoxLayout(m_snap);
    snapRow->setContentsMargins(0, 0, 0, 0);
    snapRow->setSpacing(4);
    snapRow->addWidget(new VornSymbolView("magnet", 10, VornGlassTokens::success(), m_snap));
    m_snapLabel = label(m_snap, vornFont(10.5, QFont::Medium), VornGlassTokens::success());
    snapRow->addWidget(m_snapLabel);
    for (QWidget* item : {static_cast<QWidget*>(m_zoom), m_countsDivider, static_cast<QWidget*>(m_counts),
                          m_snapDivider, m_snap}) {
        m_row->addWidget(item, 0, Qt::AlignVCenter);
    }
    // m_content is still empty, so this first call always runs and gives the labels their texts.
    setContent(1, 0, 0, true, VornLanguage::en);
}

QString CanvasStatusPill::zoomText(double zoom) {
    // Clamped as the viewport clamps: an unclamped zoom from a file would overflow the rounding.
    const double shown = CanvasViewport(0, 0, zoom).zoom;
    return QString::number(std::llround(shown * 100)) + QStringLiteral("%");
}

void CanvasStatusPill::setContent(double zoom, std::size_t nodes, std::size_t edges, bool snapEnabled,
                                  VornLanguage language) {
    // The raw zoom is compared, not its percentage, so a step from 1.001 to 1.002 goes through
    // though both show 100%.
    const auto content = std::tuple(zoom, nodes, edges, snapEnabled, language);
    if (m_content == content) {
        return;
    }
    m_content = content;
    m_zoom->setText(zoomText(zoom));
    // A count label, not a sentence: the word stays the same for every count ("1 nodes"), as in the
    // Turkish, which has no plural after a number.
    const QString nodesWord = QString::fromStdString(vornText("nodes", "düğüm", language));
    const QString edgesWord = QString::fromStdString(vornText("edges", "bağlantı", language));
    m_counts->setText(QStringLiteral("%1 %2 \u00B7 %3 %4").arg(nodes).arg(nodesWord).arg(edges).arg(edgesWord));
    m_snapLabel->setText(QString::fromStdString(vornText("Snap", "Hizala", language)));
    // The label sits in a nested row: tell the pill's row now, or adjustSize() below sizes the pill
    // on the old word and the row later squeezes the other labels.
    m_snap->updateGeometry();
    // The divider goes with its neighbour, or the row would end in a stray line. Hidden widgets
    // take no room in the layout, so both are set before adjustSize().
    m_snapDivider->setVisible(snapEnabled);
    m_snap->setVisible(snapEnabled);
    // The top-left corner stays put, so an owner that aligns the pill by another edge has to move
    // it afterwards.
    adjustSize();
    update();
}

int CanvasStatusPill::visibleItemCount() const {
    int count = 0;
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget* item = m_row->itemAt(i)->widget();
        // isHidden() reports the child's own state, so the count holds even before the pill is on
        // screen: 5 with snapping on, 3 with it off.
        count += item != nullptr && !item->isHidden() ? 1 : 0;
    }
    return count;
}

QString CanvasStatusPill::countsText() const {
    return m_counts->text();
}

QString CanvasStatusPill::snapText() const {
    return m_snapLabel->text();
}

void CanvasStatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Filled first, so the border lies on top; a radius of half the height makes it follow the
    // capsule.
    painter.fillPath(vornCapsule(bounds), vornColor(0x0B122E, 0.84));
    vornStrokeInside(painter, bounds, bounds.height() / 2, VornGlassTokens::borderSubtle());
}
