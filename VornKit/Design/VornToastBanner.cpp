/*
 * Shows a message with a success or warning icon in a dark capsule over a soft shadow. The widget
 * is larger than the capsule it draws: shadowRoom reserves space for the blur, and both the layout
 * margins and capsuleRect() are derived from it, so text and capsule stay aligned. Painting reuses
 * a shadow image that is rebuilt only when the widget's size has changed.
 */
#include "VornKit/Design/VornToastBanner.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int shadowRadius = 12;
constexpr int shadowOffsetY = 4;
constexpr double shadowOpacity = 0.35;
constexpr double fillOpacity = 0.84;
constexpr int iconPixels = 15;

// The shadow's room around the capsule: the blur on every side, shifted down by the offset.
const QMargins shadowRoom(shadowRadius, shadowRadius - shadowOffsetY, shadowRadius, shadowRadius + shadowOffsetY);

// Three box blurs of the alpha channel approximate a Gaussian of sigma radius / 2.
void boxBlurAlpha(std::vector<float>& alpha, int width, int height, int half) {
    // Each pass reads alpha and writes scratch, since the window still needs unblurred neighbours;
    // the swap at its end puts the result back in alpha.
    std::vector<float> scratch(alpha.size());
    auto pass = [&](bool horizontal) {
        const int lines = horizontal ? height : width;
        const int length = horizontal ? width : height;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> std::size_t {
                return horizontal ? static_cast<std::size_t>(line) * width + i : static_cast<std::size_t>(i) * width + line;
            };
            double sum = 0;
            // The sum starts as the window around sample 0 and then slides: with half 3 it covers
            // 7 samples, and moving from i to i + 1 drops i - 3 and adds i + 4. The cost per
            // sample therefore does not grow with the radius. Samples outside the line count as 0
            // while the divisor stays 7, so the blur fades at the edges.
            for (int i = -half; i <= half; ++i) {
                sum += (i >= 0 && i < length) ? alpha[at(i)] : 0.0F;
            }
            for (int i = 0; i < length; ++i) {
                scratch[at(i)] = static_cast<float>(sum / (2 * half + 1));
                const int out = i - half;
                const int in = i + half + 1;
                sum -= (out >= 0 && out < length) ? alpha[at(out)] : 0.0F;
                sum += (in >= 0 && in < length) ? alpha[at(in)] : 0.0F;
            }
        }
        alpha.swap(scratch);
    };
    for (int round = 0; round < 3; ++round) {
        pass(true);
        pass(false);
    }
}

QImage blurredCapsule(QSize size, const QRect& capsule) {
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        // Shifted by 4 inside margins of 8 above and 16 below, the capsule has 12 pixels free on
        // each side. Three passes of ±3 spread it by at most 9, so the blur is not cut off.
        vornFillRounded(painter, QRectF(capsule.translated(0, shadowOffsetY)), capsule.height() / 2.0, Qt::black);
    }
    std::vector<float> alpha(static_cast<std::size_t>(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            alpha[static_cast<std::size_t>(y) * size.width() + x] = line[x] / 255.0F;
        }
    }
    boxBlurAlpha(alpha, size.width(), size.height(), shadowRadius / 4); // sigma 6 → boxes of ±3 three times
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The darkest possible value is 0.35 × 255, rounded to 89. Black has zero colour
            // components at any alpha, so the pixel is already premultiplied.
            const int a = static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y) * size.width() + x] *
                                                       shadowOpacity * 255));
            line[x] = qRgba(0, 0, 0, std::clamp(a, 0, 255));
        }
    }
    return shadow;
}

void setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace

VornToastBanner::VornToastBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent), m_isError(isError), m_icon(new VornSymbolView({}, iconPixels, {}, this)), m_text(new QLabel(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    // The shadow room is added to the padding: 28 left and right, 18 above and 26 below.
    row->setContentsMargins(shadowRoom + QMargins(16, 10, 16, 10));
    // Outside text (a board title, a file name) must never be read as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(vornFont(VornTextStyle::callout, QFont::Medium));
    setTextColor(*m_text, Qt::white);
    m_text->setText(message);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    refreshIcon();
}

void VornToastBanner::setMessage(const QString& message, bool isError) {
    m_text->setText(message);
    // The icon depends only on the kind of message, so a new text of the same kind leaves it
    // alone.
    if (isError != m_isError) {
        m_isError = isError;
        refreshIcon();
    }
}

QString VornToastBanner::message() const { return m_text->text(); }

// A 200 × 60 widget has its capsule at (12, 8), 176 wide and 36 high.
QRect VornToastBanner::capsuleRect() const { return rect().marginsRemoved(shadowRoom); }

void VornToastBanner::refreshIcon() {
    if (m_isError) {
        m_icon->setSymbol("exclamationmark.triangle.fill", VornGlassTokens::warning());
    } else {
        m_icon->setSymbol("checkmark.circle.fill", VornGlassTokens::success());
    }
}

void VornToastBanner::paintEvent(QPaintEvent*) {
    const QRect capsule = capsuleRect();
    // The capsule follows from the size alone, so the size is enough to tell whether the cached
    // shadow still fits.
    if (m_shadowSize != size()) {
        m_shadowSize = size();
        m_shadow = blurredCapsule(size(), capsule);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow falls only outside the capsule: under the translucent fill the backdrop must show
    // as it is, not darkened twice.
    const QPainterPath shape = vornCapsule(capsule);
    QPainterPath outside;
    outside.addRect(rect());
    painter.save();
    painter.setClipPath(outside.subtracted(shape));
    painter.drawImage(0, 0, m_shadow);
    // Drops the clip before the fill, which it would otherwise cut away.
    painter.restore();
    vornFillRounded(painter, capsule, capsule.height() / 2.0, QColor::fromRgbF(0, 0, 0, fillOpacity));
    vornStrokeInside(painter, capsule, capsule.height() / 2.0, VornGlassTokens::borderSubtle());
}
