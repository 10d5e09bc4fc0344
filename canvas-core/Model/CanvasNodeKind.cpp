/*
 * Supplies the starting look, icon and palette group of a node kind from one constant table. Each
 * public function takes one field of the row that `defaultsOf` finds by using the enum value as an
 * index, so the row order is part of the lookup. Nothing here changes at run time, and the
 * functions can be called in any order.
 */
#include "canvas-core/Model/CanvasNodeKind.h"

#include <cstddef>

namespace {

// The lookups never read `kind`; it is there for the order check below the table.
struct KindDefaults {
    CanvasNodeKind kind;
    CanvasSize size;
    double cornerRadius;
    // The three colours are given by position as fill, stroke and text. They share one type, so a
    // swapped pair still builds.
    CanvasNodeStyle style;
    std::string_view title;
    std::string_view symbol;
    // A row that leaves this out still compiles and puts its kind in no palette group, so write
    // std::nullopt only where that is meant.
    std::optional<CanvasStencilCategory> category;
};

using Category = CanvasStencilCategory;
using K = CanvasNodeKind;

// One row per kind, in declaration order.
constexpr std::array<KindDefaults, VornEnumTraits<CanvasNodeKind>::cases.size()> kDefaults{{
    {K::rectangle,
     {176, 76},
     4,
     {0x1E2D6B, 0x7CA4FF, 0xF8FAFC},
     "Process Step",
     "rectangle",
     Category::flowchart},
    {K::roundedRect,
     {180, 76},
     16,
     {0x243B7E, 0x5CC4FF, 0xF8FAFC},
     "Service",
     "rectangle.roundedtop",
     Category::flowchart},
    {K::diamond, {152, 112}, 10, {0x4A255E, 0xD98BFF, 0xF8FAFC}, "Decision?", "diamond", Category::flowchart},
    {K::ellipse, {156, 84}, 10, {0x155E58, 0x47E6C1, 0xF8FAFC}, "Start / End", "oval", Category::flowchart},
    {K::cylinder,
     {156, 102},
     10,
     {0x1C3D6E, 0x38E8FF, 0xF8FAFC},
     "PostgreSQL",
     "cylinder.split.1x2",
     Category::architecture},
    {K::cloud,
     {186, 106},
     10,
     {0x22386E, 0x8BAEFF, 0xF8FAFC},
     "Cloud Gateway",
     "cloud",
     Category::architecture},
    {K::stickyNote,
     {180, 148},
     8,
     {0xFEF08A, 0xEAB308, 0x1E293B},
     "Quick Idea",
     "note.text",
     Category::ideation},
    {K::text,
     {160, 44},
     10,
     {0x000000, 0x7CA4FF, 0xF8FAFC},
     "Section Title",
     "textformat",
     Category::ideation},
    {K::frame,
     {420, 280},
     16,
     {0x131D46, 0x7CA4FF, 0xCBD5E1},
     "Cluster Group",
     "square.dashed",
     Category::architecture},
    {K::freehandPath, {120, 80}, 10, {0x000000, 0x7CA4FF, 0xF8FAFC}, "", "scribble.variable", std::nullopt},
    {K::wireframeWindow,
     {360, 240},
     12,
     {0x172042, 0x64748B, 0xF8FAFC},
     "Dashboard.app",
     "macwindow",
     Category::wireframe},
    {K::wireframeButton,
     {144, 44},
     10,
     {0x4F46E5, 0xA5B4FC, 0xFFFFFF},
     "Primary Action",
     "capsule.portrait.rotate.90",
     Category::wireframe},
    {K::mindMapNode,
     {172, 56},
     24,
     {0x2C3F91, 0x7CA4FF, 0xFFFFFF},
     "Topic",
     "point.3.connected.trianglepath.dotted",
     Category::ideation},
}};
// A missing row would otherwise go unnoticed, as the array fills its tail with zeroed entries
// whose kind reads as `rectangle`.
static_assert(rowsFollowCases<CanvasNodeKind>(kDefaults, [](const KindDefaults& row) { return row.kind; }),
              "one row of defaults per kind, in declaration order");

const KindDefaults& defaultsOf(CanvasNodeKind kind) {
    // No bounds check: `mindMapNode`, the thirteenth kind, is index 12, and a number beyond that
    // cast to the enum would read past the table.
    return kDefaults[static_cast<std::size_t>(kind)];
}

} // namespace

CanvasSize defaultSize(CanvasNodeKind kind) {
    return defaultsOf(kind).size;
}

double defaultCornerRadius(CanvasNodeKind kind) {
    return defaultsOf(kind).cornerRadius;
}

CanvasNodeStyle defaultStyle(CanvasNodeKind kind) {
    return defaultsOf(kind).style;
}

std::string_view defaultTitle(CanvasNodeKind kind) {
    // The view points at a string literal, so it stays valid for the whole run.
    return defaultsOf(kind).title;
}

std::string_view symbolName(CanvasNodeKind kind) {
    return defaultsOf(kind).symbol;
}

std::optional<CanvasStencilCategory> stencilCategory(CanvasNodeKind kind) {
    return defaultsOf(kind).category;
}
