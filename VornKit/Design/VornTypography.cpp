/*
 * Turns a text style into a QFont. The enum value indexes a fixed table of pixel size and weight,
 * and every overload ends in the one taking pixels, which picks the families and converts the size
 * to points. Nothing is cached, so each call reads the screen's DPI anew, while a font made
 * earlier keeps its point size.
 */
#include "VornKit/Design/VornTypography.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <array>

namespace {

struct StyleRow {
    double pixels;
    QFont::Weight weight;
};

// In declaration order of VornTextStyle.
constexpr std::array<StyleRow, 11> styles{{
    {26, QFont::Normal}, {22, QFont::Normal}, {17, QFont::Normal}, {15, QFont::Normal},
    {13, QFont::Bold},   {13, QFont::Normal}, {12, QFont::Normal}, {11, QFont::Normal},
    {10, QFont::Normal}, {10, QFont::Normal}, {10, QFont::Normal},
}};

// Point sizes keep fonts right when Qt scales by the screen; logical pixels map through its DPI.
double logicalDpi() {
    // The cast gives null without an application or under a plain QCoreApplication; either way, as
    // with no screen, 96 is used.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

// The index is unchecked, so a new style needs its row at the same position in the table.
double vornPixelSize(VornTextStyle style) { return styles[static_cast<std::size_t>(style)].pixels; }

QFont::Weight vornDefaultWeight(VornTextStyle style) { return styles[static_cast<std::size_t>(style)].weight; }

QFont vornFont(VornTextStyle style) { return vornFont(vornPixelSize(style), vornDefaultWeight(style)); }

QFont vornFont(VornTextStyle style, QFont::Weight weight, bool monospaced) {
    return vornFont(vornPixelSize(style), weight, monospaced);
}

QFont vornFont(double pixels, QFont::Weight weight, bool monospaced) {
    QFont font;
    if (monospaced) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::Monospace);
    } else {
        font.setFamilies({QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
    }
    // For example, body at 96 DPI: 13 × 72 / 96 = 9.75 points.
    font.setPointSizeF(pixels * 72.0 / logicalDpi());
    font.setWeight(weight);
    return font;
}
