#pragma once
// The five built-in starting boards. The raw value is the canonical slug.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum class CanvasTemplateKind { microservices, mindMap, userAuth, saasWireframe, databaseER };

template <> struct VornEnumTraits<CanvasTemplateKind> {
    static constexpr std::array<std::pair<CanvasTemplateKind, std::string_view>, 5> cases{{
        {CanvasTemplateKind::microservices, "microservices"},
        {CanvasTemplateKind::mindMap, "mindMap"},
        {CanvasTemplateKind::userAuth, "userAuth"},
        {CanvasTemplateKind::saasWireframe, "saasWireframe"},
        {CanvasTemplateKind::databaseER, "databaseER"},
    }};
};

/// The template's icon name in the symbol set the GUI maps to its own icons.
std::string_view symbolName(CanvasTemplateKind kind);
/// The template title in `language`, such as "Database ER Schema".
std::string localizedTitle(CanvasTemplateKind kind, VornLanguage language);

/// The template a person or program means by `slug`: trimmed, lower-cased, with every "-" and
/// "_" removed, then matched exactly against the accepted words ("erd", "mindmap", "flow", ...).
/// Empty when it names no template.
std::optional<CanvasTemplateKind> canvasTemplateKindFromSlug(std::string_view slug);
