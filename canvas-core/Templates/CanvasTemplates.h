#pragma once
// The five built-in starting boards. Two are drawn shape by shape; three are read from fixed
// Mermaid texts, which also lays them out. Nothing is read from or written to disk.

#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Model/CanvasBoard.h"
#include "canvas-core/Model/CanvasTemplateKind.h"

#include <string_view>

namespace CanvasTemplates {

/// A new board of the template: fresh ids, the title in `language` (contents stay English), the
/// current time, the given theme and grid, viewport (0, 0) at zoom 1.
CanvasBoard makeBoard(CanvasTemplateKind kind, CanvasBoardTheme theme, CanvasGridStyle gridStyle,
                      VornLanguage language);

/// The Mermaid text a Mermaid-based template is read from (mindMap, userAuth, databaseER); empty
/// for the two drawn templates.
std::string_view mermaidSource(CanvasTemplateKind kind);

} // namespace CanvasTemplates
