#pragma once
// Text measures every exporter and the canvas view share, so an edge label gets the same pill width
// in SVG, PNG, PDF and on screen.

#include <cstddef>
#include <string_view>

namespace CanvasExportText {

/// `text` without Unicode white space and line breaks at either end (a view into `text`).
std::string_view trimmed(std::string_view text);

/// The number of user-perceived characters (extended grapheme clusters) of UTF-8 `text`.
std::size_t characterCount(std::string_view text);

/// The width in points of the pill behind the trimmed edge label `label`: 7.2 per character plus
/// 18 of padding, at least 44.
double edgeLabelPillWidth(std::string_view label);

} // namespace CanvasExportText
