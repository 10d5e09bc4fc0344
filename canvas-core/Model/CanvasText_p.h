#pragma once
// Internal to canvas-core: the text helpers the slug and URL readers and the node search share.

#include <string>
#include <string_view>

namespace CanvasText {

/// `text` without white space and line breaks at either end: the Unicode separators (Zs, Zl,
/// Zp), U+0009 ... U+000D and U+0085. Invalid UTF-8 is left in place.
std::string_view trimmed(std::string_view text);

/// Full Unicode lower-casing (root locale), so that for example the Kelvin sign becomes "k".
std::string lowercased(std::string_view text);

} // namespace CanvasText
