/*
 * Turns a theme into a QPalette and installs it on the application together with the style and
 * font. Tokens are flattened over the ground they belong to: mainly the middle stop for windows
 * and buttons, and the bottom-right stop for bases and their text. apply() calls palette(), which
 * can also be used alone.
 */
#include "VornKit/Design/VornStyle.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornTypography.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

QPalette VornStyle::palette(VornProductPalette theme) {
    using T = QPalette;
    namespace G = VornGlassTokens;
    const VornGroundStops ground = groundStops(theme);
    const QColor accent = accentColor(theme);
    // Fusion blends some roles itself, so every role gets an opaque colour over the ground.
    const QColor window = ground.middle;
    const QColor base = ground.bottomRight;

    QPalette p;
    p.setColor(T::Window, window);
    p.setColor(T::WindowText, vornOver(G::textPrimary(), window));
    p.setColor(T::Base, base);
    p.setColor(T::AlternateBase, vornOver(G::surface1(), base));
    p.setColor(T::Text, vornOver(G::textPrimary(), base));
    p.setColor(T::PlaceholderText, vornOver(G::textMuted(), base));
    p.setColor(T::Button, vornOver(G::surface2(), window));
    p.setColor(T::ButtonText, vornOver(G::textPrimary(), window));
    p.setColor(T::BrightText, Qt::white);
    p.setColor(T::Light, vornOver(G::borderStrong(), window));
    p.setColor(T::Midlight, vornOver(G::surface3(), window));
    p.setColor(T::Mid, vornOver(G::borderSubtle(), window));
    // darker(140) divides the colour's brightness by 1.4, so this edge is darker than the base
    // itself.
    p.setColor(T::Dark, ground.bottomRight.darker(140));
    p.setColor(T::Shadow, Qt::black);
    p.setColor(T::Highlight, accent);
    p.setColor(T::HighlightedText, Qt::black);
    p.setColor(T::Link, accent);
    p.setColor(T::LinkVisited, accent.darker(115));
    p.setColor(T::ToolTipBase, ground.topLeft);
    p.setColor(T::ToolTipText, vornOver(G::textPrimary(), ground.topLeft));
    // setColor without a group writes the role for every colour group, so the Disabled overrides
    // have to come after the general assignments or they would be overwritten.
    for (const T::ColorRole role : {T::WindowText, T::Text, T::ButtonText}) {
        p.setColor(T::Disabled, role, vornOver(G::textMuted(), window));
    }
    p.setColor(T::Disabled, T::Highlight, vornOver(G::surface3(), window));
    return p;
}

void VornStyle::apply(QApplication& app, VornProductPalette theme) {
    // The application takes ownership of the style object.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(palette(theme));
    app.setFont(vornFont(VornTextStyle::body));
}

Qt::LayoutDirection vornLayoutDirection(VornLanguage language) {
    return isRTL(language) ? Qt::RightToLeft : Qt::LeftToRight;
}
