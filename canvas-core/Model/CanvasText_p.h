#pragma once
// Internal to canvas-core: the case folding the slug and URL readers and the node search share.

#include <string>
#include <string_view>

namespace CanvasText {

/// Full Unicode lower-casing (root locale), so that for example the Kelvin sign becomes "k".
std::string lowercased(std::string_view text);

} // namespace CanvasText
