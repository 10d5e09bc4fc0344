/*
 * Shows a bare suite mark, an app's emblem, or both with a divider between them. The constructor
 * asks shownApp and rendersSuiteLockup once and builds the child widgets from the answers. Both
 * methods work out their answer again on each call, through the resolver for the currentApp style,
 * but the children are not rebuilt, so the resolver should keep giving the same answer.
 */
#include "VornKit/Design/VornBrandMark.h"

#include "VornKit/Design/VornAppEmblem.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

using Piece = std::array<QPointF, 8>;

// The suite mark's pieces in a 64-unit box, in drawing order.
const std::array<Piece, 3>& suitePieces() {
    static const std::array<Piece, 3> pieces{{
        {{{31.95, 3.93}, {46.21, 12.70}, {46.21, 28.72}, {60.73, 37.39}, {49.34, 43.59}, {34.02, 34.57},
          {34.07, 18.85}, {20.96, 10.63}}},
        {{{17.69, 12.39}, {29.83, 19.80}, {29.83, 34.67}, {13.65, 44.25}, {13.71, 59.01}, {1.81, 51.66},
          {1.86, 38.05}, {17.69, 28.47}}},
        {{{31.95, 38.10}, {48.48, 47.98}, {62.19, 40.27}, {62.19, 51.66}, {48.08, 60.07}, {31.90, 50.80},
          {16.28, 59.62}, {16.33, 47.27}}},
    }};
    return pieces;
}

// Piece coordinates are divided by this and multiplied by the target's side: in a 32-pixel square,
// x 46.21 lands at 23.105.
constexpr double kViewBox = 64;

class SuiteMark final : public QWidget {
public:
    explicit SuiteMark(double side) { setFixedSize(static_cast<int>(std::ceil(side)), static_cast<int>(std::ceil(side))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        VornBrandMark::paintSuiteMark(painter, rect());
    }
};

class Divider final : public QWidget {
public:
    Divider(int height) { setFixedSize(1, height); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.24f));
    }
};

long roundedAway(double value) { return std::lround(value); } // half away from zero

} // namespace

double VornBrandMark::suiteMarkSize(double size) {
    // The product is rounded to 1e-9 first, so 10 × 1.18 stays 11.8 and not 11.800000000000001.
    const double scaled = std::round(size * 1.18 * 1e9) / 1e9;
    // Without the rounding above, a product a hair over a whole number would gain a full pixel.
    // Size 50 gives 59, size 10 gives 12.
    return std::ceil(scaled);
}

void VornBrandMark::paintSuiteMark(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double w = rect.width();
    const double h = rect.height();
    // Both gradients span the whole rectangle, not each piece, so the shading runs on from one
    // piece to the next.
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    base.setColorAt(0, Qt::white);
    base.setColorAt(0.55, QColor(0xEE, 0xF1, 0xF6));
    base.setColorAt(1, QColor(0xC3, 0xCA, 0xD8));
    QLinearGradient sheen(rect.bottomLeft(), rect.topRight());
    // The sheen is a band across the middle of the other diagonal, fully transparent before 0.3
    // and after 0.7.
    sheen.setColorAt(0.3, QColor::fromRgbF(1, 1, 1, 0));
    sheen.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.55f));
    sheen.setColorAt(0.7, QColor::fromRgbF(1, 1, 1, 0));
    for (const Piece& piece : suitePieces()) {
        QPainterPath path;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const QPointF p(rect.x() + piece[i].x() * w / kViewBox, rect.y() + piece[i].y() * h / kViewBox);
            i == 0 ? path.moveTo(p) : path.lineTo(p);
        }
        path.closeSubpath();
        // The base goes first; the translucent sheen only lightens what lies beneath it.
        painter.fillPath(path, base);
        painter.fillPath(path, sheen);
    }
    painter.restore();
}

// An empty resolver is replaced by the default, because calling an empty std::function throws. The
// members must be set before the body runs, as shownApp reads them.
VornBrandMark::VornBrandMark(double size, VornBrandMarkStyle style, std::optional<bool> showSuiteMark,
                             QWidget* parent, CurrentAppResolver currentApp)
    : QWidget(parent), m_size(size), m_style(style), m_showSuiteMark(showSuiteMark),
      m_currentApp(currentApp ? std::move(currentApp) : CurrentAppResolver([] { return VornAppIdentities::current(); })) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setAlignment(Qt::AlignVCenter);
    // Holds the widget at the row's size hint, so a parent layout cannot stretch the mark.
    row->setSizeConstraint(QLayout::SetFixedSize);
    const std::optional<VornAppIdentity> app = shownApp();
    if (!app) {
        row->addWidget(new SuiteMark(size));
        return;
    }
    if (rendersSuiteLockup()) {
        // The minimums matter at small sizes: 18 gives a gap of 4, raised to 5, and a divider of
        // 11, raised to 12. Size 40 gives 10 and 25.
        row->setSpacing(static_cast<int>(std::max(roundedAway(size * 0.24), 5L)));
        row->addWidget(new SuiteMark(suiteMarkSize(size)), 0, Qt::AlignVCenter);
        row->addWidget(new Divider(static_cast<int>(std::max(roundedAway(size * 0.62), 12L))), 0, Qt::AlignVCenter);
    }
    row->addWidget(new VornAppEmblem(*app, size, false), 0, Qt::AlignVCenter);
}

std::optional<VornAppIdentity> VornBrandMark::resolvedApp() const {
    switch (m_style.kind) {
    case VornBrandMarkStyle::Kind::app:
        return m_style.identity;
    case VornBrandMarkStyle::Kind::currentApp:
        return m_currentApp();
    case VornBrandMarkStyle::Kind::tessaroSuite:
        break;
    }
    return std::nullopt;
}

std::optional<VornAppIdentity> VornBrandMark::shownApp() const { return resolvedApp(); }

bool VornBrandMark::rendersSuiteLockup() const {
    // With no app there is nothing to place beside the suite mark, so even an explicit
    // showSuiteMark of true gives no lockup.
    if (!resolvedApp()) {
        return false;
    }
    // An explicit choice wins over the size; unset, 17.9 shows the emblem alone and 18 the lockup.
    return m_showSuiteMark.value_or(m_size >= automaticLockupMinSize);
}
