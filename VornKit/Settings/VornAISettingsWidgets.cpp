/*
 * Paints the labels, chips, model rows and tiles of the AI settings directly with QPainter,
 * without child widgets. Each row or tile measures itself with the same fonts, paddings and
 * wrapping helpers that its paint handler uses, so a change to a gap or line has to reach both
 * sides or content is cut off. Geometry is worked out afresh on each call instead of being cached,
 * which lets a resize or a change of layout direction take effect with the next paint. Positions
 * are computed left to right and mirrored inside the content rectangle for right-to-left layouts.
 */
#include "VornKit/Settings/VornAISettingsWidgets_p.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

namespace G = VornGlassTokens;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Scales the alpha the colour already has instead of replacing it: a tint at 0.5 with a factor of
// 0.14 ends at 0.07.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

// Built on the first call and then shared. A font at namespace scope would be constructed before
// the application object exists, which Qt does not support.
const QFont& chipFont() {
    static const QFont font = vornFont(10, QFont::Medium);
    return font;
}

constexpr double kChipPadX = 6, kChipPadY = 2;

// The text width is rounded up before the padding goes on, so a text 30.2 wide gives 31 + 12 = 43.
// The height depends on the font alone, so chips are equally tall whatever they say.
QSizeF chipSize(const VornAIChip& chip) {
    const QFontMetricsF metrics(chipFont());
    return {std::ceil(metrics.horizontalAdvance(q(chip.text))) + 2 * kChipPadX, metrics.height() + 2 * kChipPadY};
}

void paintChip(QPainter& painter, const QRectF& rect, const VornAIChip& chip) {
    painter.fillPath(vornCapsule(rect), withAlpha(chip.tint, 0.14));
    painter.setFont(chipFont());
    painter.setPen(chip.tint);
    painter.drawText(rect, Qt::AlignCenter, q(chip.text));
}

// Lines of `text` wrapped to `width`, at most `maxLines`; the last kept line is elided.
std::vector<QString> wrapped(const QString& text, const QFont& font, double width, int maxLines) {
    std::vector<QString> lines;
    // No lines at all, rather than one empty line, lets callers leave out the block together with
    // the spacing before it.
    if (text.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up.
        if (!line.isValid())
            break;
        // The width must be set before textLength is read below, because it decides how much text
        // the line takes.
        line.setLineWidth(width);
        // The last allowed slot takes everything from this line's start onwards. If that fits the
        // width it stays whole, otherwise it ends in an ellipsis. With maxLines 2, the first line
        // is wrapped normally and the second holds the rest. maxLines must be at least 1, as a
        // smaller value never matches here and leaves the text unlimited.
        if (static_cast<int>(lines.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            // Line breaks inside the remaining text become single spaces, so the result stays one
            // line.
            lines.push_back(QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// Takes the top left corner of the line, not its baseline. Text wider than `width` is elided, so
// callers may pass any length.
void drawLine(QPainter& painter, const QPointF& topLeft, double width, const QString& text, const QFont& font,
              const QColor& color, Qt::Alignment align = Qt::AlignLeft) {
    painter.setFont(font);
    painter.setPen(color);
    const QString elided = QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
    painter.drawText(QRectF(topLeft, QSizeF(width, lineHeight(font))), align | Qt::AlignVCenter, elided);
}

// The fill and border of a selectable rounded tile.
void paintTile(QPainter& painter, const QRectF& rect, double radius, const QColor& fill, const QColor& border) {
    vornFillRounded(painter, rect, radius, fill);
    vornStrokeInside(painter, rect, radius, border);
}

// Tab reaches the painted buttons as it does the kit's glass buttons; a click leaves focus where it was.
void takeTabFocus(QWidget& widget) {
    widget.setFocusPolicy(Qt::TabFocus);
}

// Tests the rounded outline that is painted, so a press in a cut-off corner does not count as a
// click.
bool insideRounded(const QWidget& widget, const QPoint& pos, double radius) {
    return vornContinuousRoundedRect(QRectF(widget.rect()), radius).contains(pos);
}

// Rows of the model list.
const QFont& rowNameFont() {
    static const QFont font = vornFont(12, vornSemibold);
    return font;
}
const QFont& rowVendorFont() {
    static const QFont font = vornFont(10.5, QFont::Medium);
    return font;
}
const QFont& rowSummaryFont() {
    static const QFont font = vornFont(11);
    return font;
}
constexpr double kRowPadX = 10, kRowPadY = 8, kRowSpacing = 5, kRowRadius = 9;

std::vector<QSizeF> chipSizes(const std::vector<VornAIChip>& chips) {
    std::vector<QSizeF> sizes;
    for (const VornAIChip& chip : chips)
        sizes.push_back(chipSize(chip));
    return sizes;
}

constexpr double kRowBadgeGap = 6, kRowBadgeLineGap = 4;

// The title line of a model row: name and badges lead, vendor and check mark trail. Badges that
// would squeeze the name or each other move to a line of their own under the name.
RowTitlePlacement placeRowTitle(const VornAIModelRowLook& look, const QRectF& inner, bool rtl) {
    RowTitlePlacement placed;
    // A sample chip stands in for the badges, so the title line is equally high in rows with and
    // without them.
    const double line = std::max(lineHeight(rowNameFont()), chipSize({"M", {}}).height());
    // Takes x as if laid out left to right and mirrors it when needed. With inner running from 10
    // to 350, a check mark at x 337 and 13 wide moves to 10 + 350 - 337 - 13 = 10, the opposite
    // edge. Vertically the box is centred in the title line.
    const auto centred = [&](double x, double width, double height) {
        return QRectF(rtl ? inner.left() + inner.right() - x - width : x, inner.top() + (line - height) / 2, width,
                      height);
    };
    // Laid out left to right, then mirrored for right-to-left.
    double trailingEdge = inner.right();
    // trailingEdge moves inwards as each trailing piece takes its place, so the check mark has to
    // come before the vendor to stay outermost.
    if (look.selected) {
        placed.check = centred(trailingEdge - 13, 13, 13);
        trailingEdge -= 13 + 6;
    }
    if (!look.vendor.empty()) {
        const double natural = QFontMetricsF(rowVendorFont()).horizontalAdvance(q(look.vendor));
        // A long vendor gets at most a third of the row, leaving the rest to the name; drawLine
        // elides what does not fit.
        const double width = std::min(natural, inner.width() / 3);
        placed.vendor = centred(trailingEdge - width, width, lineHeight(rowVendorFont()));
        trailingEdge -= width + 4;
    }
    const auto sizes = chipSizes(look.badges);
    double badgesWidth = 0;
    // Each badge is counted with one gap, the one before it, so the sum also covers the gap
    // between the name and the first badge.
    for (const QSizeF& size : sizes)
        badgesWidth += size.width() + kRowBadgeGap;
    const double room = std::max(0.0, trailingEdge - inner.left());
    // The extra unit keeps rounding from eliding a name that just fits.
    const double nameNatural = QFontMetricsF(rowNameFont()).horizontalAdvance(q(look.name)) + 1;
    // With room 200 and two badges 40 wide, the badges need 92. A name of 100 makes 192 and they
    // stay beside it; a name of 150 makes 242, so they move below and the name may use the full
    // 200.
    placed.badgesBelow = !sizes.empty() && nameNatural + badgesWidth > room;
    const double nameWidth = std::min(nameNatural, placed.badgesBelow ? room : std::max(0.0, room - badgesWidth));
    placed.name = centred(inner.left(), nameWidth, lineHeight(rowNameFont()));
    placed.height = line;
    if (placed.badgesBelow) {
        const QRectF bounds(inner.left(), inner.top() + line + kRowBadgeLineGap, inner.width(), 0);
        // The corners come back in left-to-right coordinates and are mirrored one by one below, so
        // place need not know the direction.
        const auto corners = VornFlowLayout::place(sizes, kRowBadgeGap, kRowBadgeLineGap, bounds);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            QRectF badge(corners[i], sizes[i]);
            if (rtl)
                badge.moveLeft(inner.left() + inner.right() - badge.right());
            placed.badges.push_back(badge);
        }
        // Measured with the same gaps and width as the placement above, so that the height covers
        // each line the badges wrap to.
        placed.height += kRowBadgeLineGap +
                         VornFlowLayout::measure(sizes, kRowBadgeGap, kRowBadgeLineGap, inner.width()).height();
    } else {
        // Badges follow the name's actual width, not a fixed column. The test above has already
        // made sure they fit in the room that is left.
        double x = inner.left() + nameWidth + kRowBadgeGap;
        for (const QSizeF& size : sizes) {
            placed.badges.push_back(centred(x, size.width(), size.height()));
            x += size.width() + kRowBadgeGap;
        }
    }
    return placed;
}

} // namespace

// --- Capsule label

VornAICapsuleLabel::VornAICapsuleLabel(QFont font, double padX, double padY, QWidget* parent)
    : QWidget(parent), m_font(std::move(font)), m_padX(padX), m_padY(padY) {}

void VornAICapsuleLabel::setLook(const std::string& text, QColor textColor, QColor fill, QColor border) {
    m_text = q(text);
    m_textColor = textColor;
    m_fill = fill;
    m_border = border;
    // The text is painted, not held by a child label, so assistive technology learns it from here.
    setAccessibleName(m_text);
    // A new text changes the size hint, so the layout has to ask again; repainting alone would
    // keep the old width.
    updateGeometry();
    update();
}

QSize VornAICapsuleLabel::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 2 * m_padX)),
            static_cast<int>(std::ceil(metrics.height() + 2 * m_padY))};
}

void VornAICapsuleLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    painter.fillPath(vornCapsule(r), m_fill);
    // An invalid or fully transparent border colour means no outline.
    if (m_border.isValid() && m_border.alpha() > 0) {
        vornStrokeInside(painter, r, r.height() / 2, m_border);
    }
    painter.setFont(m_font);
    painter.setPen(m_textColor);
    // The layout may give less than the size hint; the text is then shortened inside the padding
    // instead of running over the capsule's ends.
    painter.drawText(r.adjusted(m_padX, 0, -m_padX, 0), Qt::AlignCenter,
                     QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, r.width() - 2 * m_padX));
}

// --- Filter chip

VornAIFilterChip::VornAIFilterChip(const std::string& title, bool selected, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_accent(accent),
      m_font(vornFont(11, selected ? vornSemibold : QFont::Medium)) {
    setText(q(title));
    setCursor(Qt::PointingHandCursor);
    takeTabFocus(*this);
}

// Measured with m_font, whose weight was chosen from the selected state at construction, so hint
// and painting agree on the title's width.
QSize VornAIFilterChip::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 20)),
            static_cast<int>(std::ceil(metrics.height() + 9))};
}

void VornAIFilterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    painter.fillPath(vornCapsule(r), m_selected ? m_accent : G::surface2());
    if (!m_selected)
        vornStrokeInside(painter, r, r.height() / 2, G::borderSubtle());
    painter.setFont(m_font);
    // Nearly opaque black on the accent fill: an alpha of 230 out of 255 is about 90 percent.
    painter.setPen(m_selected ? QColor(0, 0, 0, 230) : G::textPrimary());
    painter.drawText(r, Qt::AlignCenter, text());
    vornPaintFocusRing(painter, *this, r.height() / 2);
}

// --- Model row

VornAIModelRowButton::VornAIModelRowButton(VornAIModelRowLook look, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)), m_accent(accent) {
    // The name is painted from m_look, but the button's own text is what accessibility reports.
    setText(q(m_look.name));
    setCursor(Qt::PointingHandCursor);
    takeTabFocus(*this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // With a fixed vertical policy, the row gets just the height heightForWidth gives for its
    // width, neither stretched nor squeezed.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int VornAIModelRowButton::heightForWidth(int width) const {
    const double inner = width - 2 * kRowPadX;
    // Follows paintEvent from top to bottom. The rectangle may have no height because
    // placeRowTitle reads its top, sides and width only, and the direction is left false because
    // mirroring does not change heights.
    double height = 2 * kRowPadY + placeRowTitle(m_look, QRectF(0, 0, inner, 0), false).height;
    const auto summary = wrapped(q(m_look.summary), rowSummaryFont(), inner, 2);
    // The spacing is added together with the summary, and below with the chips, so an absent part
    // leaves no gap.
    if (!summary.empty())
        height += kRowSpacing + static_cast<double>(summary.size()) * lineHeight(rowSummaryFont());
    if (!m_look.chips.empty())
        height += kRowSpacing + VornFlowLayout::measure(chipSizes(m_look.chips), 5, 4, inner).height();
    return static_cast<int>(std::ceil(height));
}

QSize VornAIModelRowButton::sizeHint() const {
    return {360, heightForWidth(360)};
}

// The same call with the same rectangle as in paintEvent, so the result is where the pieces are
// drawn at the widget's current size, in its own coordinates.
RowTitlePlacement VornAIModelRowButton::titlePlacement() const {
    return placeRowTitle(m_look, QRectF(rect()).adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY),
                         layoutDirection() == Qt::RightToLeft);
}

bool VornAIModelRowButton::hitButton(const QPoint& pos) const {
    return insideRounded(*this, pos, kRowRadius);
}

void VornAIModelRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintTile(painter, r, kRowRadius, m_look.selected ? G::surface3() : G::surface1(),
              m_look.selected ? withAlpha(m_accent, 0.8) : G::borderSubtle());
    // A faint white veil, 12 out of 255 or about 5 percent, over the tile shows the press. It goes
    // on before the texts so that they are not dimmed.
    if (isDown())
        vornFillRounded(painter, r, kRowRadius, QColor(255, 255, 255, 12));
    vornPaintFocusRing(painter, *this, kRowRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF inner = r.adjusted(kRowPadX, kRowPadY, -kRowPadX, -kRowPadY);
    const RowTitlePlacement title = placeRowTitle(m_look, inner, rtl);
    if (m_look.selected)
        VornSymbols::paint(painter, title.check, "checkmark.circle.fill", m_accent);
    if (!m_look.vendor.empty())
        drawLine(painter, title.vendor.topLeft(), title.vendor.width(), q(m_look.vendor), rowVendorFont(),
                 G::textMuted(), rtl ? Qt::AlignLeft : Qt::AlignRight);
    drawLine(painter, title.name.topLeft(), title.name.width(), q(m_look.name), rowNameFont(), G::textPrimary(),
             rtl ? Qt::AlignRight : Qt::AlignLeft);
    // placeRowTitle adds one rectangle per badge, in the same order, whether the badges sit beside
    // or below the name; indexing by badge depends on that.
    for (std::size_t i = 0; i < m_look.badges.size(); ++i)
        paintChip(painter, title.badges[i], m_look.badges[i]);

    // From here y grows by the same steps heightForWidth adds up; a step changed here must change
    // there too.
    double y = inner.top() + title.height;
    const auto summary = wrapped(q(m_look.summary), rowSummaryFont(), inner.width(), 2);
    if (!summary.empty()) {
        y += kRowSpacing;
        for (const QString& line : summary) {
            drawLine(painter, {inner.left(), y}, inner.width(), line, rowSummaryFont(), G::textSecondary(),
                     rtl ? Qt::AlignRight : Qt::AlignLeft);
            y += lineHeight(rowSummaryFont());
        }
    }
    if (!m_look.chips.empty()) {
        y += kRowSpacing;
        const auto sizes = chipSizes(m_look.chips);
        QRectF bounds(inner.left(), y, inner.width(), inner.bottom() - y);
        const auto corners = VornFlowLayout::place(sizes, 5, 4, bounds);
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            QPointF corner = corners[i];
            // Mirrors the chip's left corner within inner. With inner from 10 to 350, a chip at 10
            // that is 43 wide moves to 10 + 350 - 10 - 43 = 307, ending at the right edge.
            if (rtl)
                corner.setX(inner.left() + inner.right() - corner.x() - sizes[i].width());
            paintChip(painter, QRectF(corner, sizes[i]), m_look.chips[i]);
        }
    }
}

// --- Quick-pick tile

namespace {
const QFont& tileTitleFont() {
    static const QFont font = vornFont(12.5, vornSemibold);
    return font;
}
const QFont& tileBadgeFont() {
    static const QFont font = vornFont(10, vornSemibold);
    return font;
}
const QFont& tileDescriptionFont() {
    static const QFont font = vornFont(11);
    return font;
}
const QFont& tileModelFont() {
    static const QFont font = vornFont(10.5, QFont::Medium);
    return font;
}
constexpr double kTilePad = 11, kTileRadius = 11, kTileSpacing = 5, kTileMinHeight = 84, kTileBadgeLineGap = 3;

// Title and badge share a line when both fit it; otherwise the badge goes under the title, so
// neither is cut.
struct TileHeaderLayout {
    double titleLine = 0;
    QSizeF badge;
    bool badgeBelow = false;
    // With a title line of 16 and a badge of 17, the header is 17 high when they share a line and
    // 16 + 3 + 17 = 36 when stacked.
    double height() const {
        return badgeBelow ? titleLine + kTileBadgeLineGap + badge.height() : std::max(titleLine, badge.height());
    }
};

QString shownBadgeText(const VornAIQuickPickLook& look, const TileHeaderLayout& header) {
    // 13 is the horizontal padding that tileHeaderLayout added to the text width. An unclipped
    // badge therefore has room for its full text, and the ellipsis appears when the tile itself is
    // narrower than the badge.
    return QFontMetricsF(tileBadgeFont()).elidedText(q(look.badge.text), Qt::ElideRight, header.badge.width() - 13);
}

TileHeaderLayout tileHeaderLayout(const VornAIQuickPickLook& look, double inner) {
    const QFontMetricsF badgeMetrics(tileBadgeFont());
    const double titleNatural = QFontMetricsF(tileTitleFont()).horizontalAdvance(q(look.title)) + 1;
    const double badgeNatural = std::ceil(badgeMetrics.horizontalAdvance(q(look.badge.text))) + 13;
    TileHeaderLayout layout;
    layout.titleLine = lineHeight(tileTitleFont());
    // 4 is the least gap between title and badge. A tile 240 wide has 218 inside: a title of 100
    // and a badge of 113 make 217 and share the line, while a badge of 115 makes 219 and goes
    // below.
    layout.badgeBelow = titleNatural + 4 + badgeNatural > inner;
    // A tile narrower than its own padding gives a negative inner width, so the badge's width is
    // held at zero or more.
    layout.badge = QSizeF(std::min(badgeNatural, std::max(0.0, inner)), badgeMetrics.height() + 4);
    return layout;
}
} // namespace

VornAIQuickPickTile::VornAIQuickPickTile(VornAIQuickPickLook look, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)), m_accent(accent) {
    setText(q(m_look.title));
    setCursor(Qt::PointingHandCursor);
    takeTabFocus(*this);
    // Tiles of one grid row share its height; the tallest sets it through its minimum.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Raising the minimum may cause another resize, but this settles: the height is worked out from
// the width alone, so the next pass asks for the same minimum.
void VornAIQuickPickTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The grid sizes its rows from size hints, not from the height a width needs: a badge that
    // moved under the title asks for its line here.
    setMinimumHeight(heightForWidth(width()));
}

int VornAIQuickPickTile::heightForWidth(int width) const {
    const double inner = width - 2 * kTilePad;
    // An empty description still takes up one line, so tiles with and without one start from the
    // same height.
    const double description =
        static_cast<double>(std::max<std::size_t>(1, wrapped(q(m_look.description), tileDescriptionFont(), inner, 2).size())) *
        lineHeight(tileDescriptionFont());
    const double height = 2 * kTilePad + tileHeaderLayout(m_look, inner).height() + kTileSpacing + description +
                          kTileSpacing + lineHeight(tileModelFont());
    // kTileMinHeight is a floor; a second description line or a badge below the title can push the
    // tile above it.
    return static_cast<int>(std::ceil(std::max(height, kTileMinHeight)));
}

// The text as painted at the current width, with its ellipsis if it was shortened.
QString VornAIQuickPickTile::shownBadge() const {
    return shownBadgeText(m_look, tileHeaderLayout(m_look, width() - 2 * kTilePad));
}

QSize VornAIQuickPickTile::sizeHint() const {
    return {240, heightForWidth(240)};
}

QSize VornAIQuickPickTile::minimumSizeHint() const {
    // This is just the floor; the height really needed is set by resizeEvent once the width is
    // known.
    return {120, static_cast<int>(kTileMinHeight)};
}

bool VornAIQuickPickTile::hitButton(const QPoint& pos) const {
    return insideRounded(*this, pos, kTileRadius);
}

void VornAIQuickPickTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintTile(painter, r, kTileRadius, m_look.selected ? withAlpha(m_accent, 0.16) : G::surface1(),
              m_look.selected ? withAlpha(m_accent, 0.8) : G::borderSubtle());
    vornPaintFocusRing(painter, *this, kTileRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment lead = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const QRectF inner = r.adjusted(kTilePad, kTilePad, -kTilePad, -kTilePad);
    const TileHeaderLayout header = tileHeaderLayout(m_look, inner.width());
    const QSizeF badgeSize = header.badge;
    const QString badge = shownBadgeText(m_look, header);
    const double lineTop = inner.top();
    // On a shared line, title and badge are each centred in the taller of the two; stacked, the
    // title keeps its own line height.
    const double titleHeight = header.badgeBelow ? header.titleLine : header.height();
    // Below the title, the badge lines up with the leading edge where the title starts; beside it,
    // it sits at the trailing edge. Right-to-left swaps the sides in both cases.
    const QRectF badgeRect =
        header.badgeBelow
            ? QRectF(QPointF(rtl ? inner.right() - badgeSize.width() : inner.left(),
                             lineTop + header.titleLine + kTileBadgeLineGap),
                     badgeSize)
            : QRectF(QPointF(rtl ? inner.left() : inner.right() - badgeSize.width(),
                             lineTop + (titleHeight - badgeSize.height()) / 2),
                     badgeSize);
    painter.fillPath(vornCapsule(badgeRect), withAlpha(m_look.badge.tint, 0.15));
    painter.setFont(tileBadgeFont());
    painter.setPen(m_look.badge.tint);
    painter.drawText(badgeRect, Qt::AlignCenter, badge);
    // Beside the badge, the title may use what the badge and the gap of 4 leave over, so the two
    // never overlap.
    const double titleWidth = header.badgeBelow ? inner.width() : std::max(0.0, inner.width() - badgeSize.width() - 4);
    drawLine(painter, {rtl ? inner.right() - titleWidth : inner.left(), lineTop + (titleHeight - header.titleLine) / 2},
             titleWidth, q(m_look.title), tileTitleFont(), G::textPrimary(), lead);
    double y = inner.top() + header.height() + kTileSpacing;
    for (const QString& line : wrapped(q(m_look.description), tileDescriptionFont(), inner.width(), 2)) {
        drawLine(painter, {inner.left(), y}, inner.width(), line, tileDescriptionFont(), G::textSecondary(), lead);
        y += lineHeight(tileDescriptionFont());
    }
    // Anchored to the bottom edge instead of following the description, so that model names line
    // up when tiles in a grid row are stretched to one height.
    drawLine(painter, {inner.left(), inner.bottom() - lineHeight(tileModelFont())}, inner.width(), q(m_look.modelName),
             tileModelFont(), G::textMuted(), lead);
}

// --- Provider tile

namespace {
constexpr double kProviderPad = 10, kProviderRadius = 10;
const QFont& providerTitleFont() {
    static const QFont font = vornFont(12, vornSemibold);
    return font;
}
const QFont& providerSubtitleFont() {
    static const QFont font = vornFont(10.5);
    return font;
}
} // namespace

VornAIProviderTile::VornAIProviderTile(std::string symbol, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_accent(accent) {
    setCursor(Qt::PointingHandCursor);
    takeTabFocus(*this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VornAIProviderTile::setLook(const std::string& title, const std::string& subtitle, bool selected) {
    m_title = title;
    m_subtitle = subtitle;
    m_selected = selected;
    // Keeps the button's own text, which accessibility reads, in step with the painted title.
    setText(q(title));
    update();
}

QSize VornAIProviderTile::sizeHint() const {
    // The terms follow paintEvent downwards: padding, a symbol row of 12, a gap of 4, the title,
    // another 4 and the subtitle. The line heights come from the fonts, so the hint does not
    // depend on the width.
    const double height = 2 * kProviderPad + 12 + 4 + lineHeight(providerTitleFont()) + 4 + lineHeight(providerSubtitleFont());
    const double width = std::max(QFontMetricsF(providerTitleFont()).horizontalAdvance(q(m_title)),
                                  QFontMetricsF(providerSubtitleFont()).horizontalAdvance(q(m_subtitle)));
    return {static_cast<int>(std::ceil(width + 2 * kProviderPad)), static_cast<int>(std::ceil(height))};
}

QSize VornAIProviderTile::minimumSizeHint() const {
    // The width may shrink to 80, where title and subtitle are elided; the height may not, since
    // no line can be left out.
    return {80, sizeHint().height()};
}

bool VornAIProviderTile::hitButton(const QPoint& pos) const {
    return insideRounded(*this, pos, kProviderRadius);
}

void VornAIProviderTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintTile(painter, r, kProviderRadius, m_selected ? G::surface3() : G::surface1(),
              m_selected ? withAlpha(m_accent, 0.85) : G::borderSubtle());
    vornPaintFocusRing(painter, *this, kProviderRadius);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const Qt::Alignment lead = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const QRectF inner = r.adjusted(kProviderPad, kProviderPad, -kProviderPad, -kProviderPad);
    // The symbol takes the leading corner and the check mark the trailing one, so the two trade
    // places in right-to-left layouts.
    VornSymbols::paint(painter, QRectF(rtl ? inner.right() - 12 : inner.left(), inner.top(), 12, 12), m_symbol,
                       m_selected ? m_accent : G::textSecondary());
    if (m_selected) {
        VornSymbols::paint(painter, QRectF(rtl ? inner.left() : inner.right() - 12, inner.top(), 12, 12),
                           "checkmark.circle.fill", m_accent);
    }
    // Skips the symbol row of 12 and its gap of 4, the same numbers sizeHint adds.
    double y = inner.top() + 12 + 4;
    drawLine(painter, {inner.left(), y}, inner.width(), q(m_title), providerTitleFont(), G::textPrimary(), lead);
    y += lineHeight(providerTitleFont()) + 4;
    drawLine(painter, {inner.left(), y}, inner.width(), q(m_subtitle), providerSubtitleFont(), G::textSecondary(), lead);
}

// --- Small pieces

VornAIStatusDot::VornAIStatusDot(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 9);
}

void VornAIStatusDot::setColor(QColor color) {
    m_color = color;
    update();
}

void VornAIStatusDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

VornAIPanel::VornAIPanel(QColor fill, double radius, QColor border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_radius(radius), m_border(border) {}

void VornAIPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    vornFillRounded(painter, rect(), m_radius, m_fill);
    // An invalid border colour leaves the panel without an outline.
    if (m_border.isValid())
        vornStrokeInside(painter, rect(), m_radius, m_border);
}

QWidget* vornAIDivider() {
    // Created without a parent, so the caller must put it in a layout or give it a parent, which
    // then owns it. The height is fixed at one unit and the width is left to the layout.
    auto* line = new VornAIPanel(G::borderSubtle(), 0);
    line->setFixedHeight(1);
    return line;
}
