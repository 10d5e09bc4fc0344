/*
 * Maps each layout mode to what a menu shows for it: a symbol name that is the same in every
 * language, and a title picked by language.
 */
#include "canvas-core/Layout/CanvasLayoutMode.h"

#include "VornKit/Localization/VornLocalizationStore.h"

std::string_view symbolName(CanvasLayoutMode mode) {
    switch (mode) {
    case CanvasLayoutMode::hierarchicalTopDown:
        return "arrow.down.to.line.compact";
    case CanvasLayoutMode::hierarchicalLeftRight:
        return "arrow.right.to.line.compact";
    case CanvasLayoutMode::radialMindMap:
        return "sun.max";
    case CanvasLayoutMode::gridTidy:
        return "square.grid.3x3";
    }
    // Reached only by a value outside the four enumerators, which gets an empty name. Without a
    // `default`, compilers can warn when a new mode lacks a case.
    return {};
}

std::string localizedTitle(CanvasLayoutMode mode, VornLanguage language) {
    switch (mode) {
    case CanvasLayoutMode::hierarchicalTopDown:
        return vornText("Top-Down Flow", "Yukarıdan Aşağı Akış", language);
    case CanvasLayoutMode::hierarchicalLeftRight:
        return vornText("Left-to-Right Flow", "Soldan Sağa Akış", language);
    case CanvasLayoutMode::radialMindMap:
        return vornText("Radial Mind Map", "Radyal Zihin Haritası", language);
    case CanvasLayoutMode::gridTidy:
        return vornText("Grid Tidy", "Izgara Hizala", language);
    }
    return {};
}
