/*
 * Gives each built-in template its icon name and turns a typed slug into a template. The slug is
 * normalised before it is compared with the word table, so a new word must be entered in lower
 * case without "-" or "_" or it can never match.
 */
#include "canvas-core/Model/CanvasTemplateKind.h"

#include "canvas-core/Model/CanvasText_p.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <string>

namespace {

struct SlugRow {
    CanvasTemplateKind kind;
    std::array<std::string_view, 5> words; // unused slots stay empty
};

// Checked in row order; the first row holding the word wins.
constexpr std::array<SlugRow, 5> kSlugs{{
    {CanvasTemplateKind::microservices, {"microservices", "architecture", "arch", "micro"}},
    {CanvasTemplateKind::mindMap, {"mindmap", "productmindmap", "mind"}},
    {CanvasTemplateKind::userAuth, {"auth", "userauth", "flowchart", "flow"}},
    {CanvasTemplateKind::saasWireframe, {"wireframe", "saas", "saaswireframe", "mockup"}},
    {CanvasTemplateKind::databaseER, {"er", "erd", "database", "databaseer", "schema"}},
}};

} // namespace

std::string_view symbolName(CanvasTemplateKind kind) {
    switch (kind) {
    case CanvasTemplateKind::microservices:
        return "server.rack";
    case CanvasTemplateKind::mindMap:
        return "point.3.connected.trianglepath.dotted";
    case CanvasTemplateKind::userAuth:
        return "lock.shield";
    case CanvasTemplateKind::saasWireframe:
        return "macwindow.on.rectangle";
    case CanvasTemplateKind::databaseER:
        return "cylinder.split.1x2";
    }
    return {};
}

std::optional<CanvasTemplateKind> canvasTemplateKindFromSlug(std::string_view slug) {
    // "Mind-Map" becomes "mindmap" and finds `mindMap`; a blank inside the word is kept, so "mind
    // map" finds nothing.
    std::string word = CanvasText::lowercased(VornUTF8::trimmed(slug));
    std::erase(word, '-');
    std::erase(word, '_');
    // Must come before the search: a slug such as "--" is empty by now and would equal the unused
    // fifth slot of the first row, giving `microservices`.
    if (word.empty()) {
        return std::nullopt;
    }
    for (const auto& row : kSlugs) {
        for (const auto candidate : row.words) {
            if (candidate == word) {
                return row.kind;
            }
        }
    }
    return std::nullopt;
}
