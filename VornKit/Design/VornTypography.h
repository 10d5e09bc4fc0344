#pragma once
// The one text-style table every kit view takes its fonts from. Sizes are logical pixels; the
// UI face is Inter (also for "rounded" designs) with DejaVu Sans behind it, and "monospaced" is
// DejaVu Sans Mono.

#include <QFont>

/// The design's text styles, largest first.
enum class VornTextStyle {
    largeTitle,  // 26
    title,       // 22
    title2,      // 17
    title3,      // 15
    headline,    // 13, bold
    body,        // 13
    callout,     // 12
    subheadline, // 11
    footnote,    // 10
    caption,     // 10
    caption2,    // 10
};

/// The design's semibold.
inline constexpr QFont::Weight vornSemibold = QFont::DemiBold;

/// The style's size in logical pixels.
double vornPixelSize(VornTextStyle style);
/// The style's own weight: bold for `headline`, regular otherwise.
QFont::Weight vornDefaultWeight(VornTextStyle style);
/// The style's font in its own weight.
QFont vornFont(VornTextStyle style);
/// The style's size in `weight`, in the monospaced face when `monospaced`.
QFont vornFont(VornTextStyle style, QFont::Weight weight, bool monospaced = false);
/// An explicit size in logical pixels (the design's "system font of size n").
QFont vornFont(double pixels, QFont::Weight weight = QFont::Normal, bool monospaced = false);
