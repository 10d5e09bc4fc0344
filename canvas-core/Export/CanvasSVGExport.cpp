#include "canvas-core/Export/CanvasExportDrawList.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasSVGElements.h"
#include "canvas-core/Export/CanvasSVGFormat.h"
#include "canvas-core/Export/CanvasSVGScene.h"
#include "canvas-core/Model/CanvasJSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace CanvasExportEngine {

namespace {

using CanvasSVGFormat::append;
using CanvasSVGFormat::Colour;
using CanvasSVGFormat::newLine;
using CanvasSVGFormat::Num;
using CanvasSVGFormat::Text;

// The document's width and height: whole numbers, rounded up.
void appendWhole(std::string& out, double value) {
    CanvasSVGFormat::noteFinite(value);
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::ceil(value) + 0.0, std::chars_format::fixed, 0);
    out.append(buffer, result.ec == std::errc{} ? result.ptr : buffer);
}

// Edge colours by their drawn (low 24) bits: colours differing only in the unused top byte share
// one marker id and so get one set of markers.
std::vector<std::uint32_t> markerColours(const CanvasBoard& board) {
    std::vector<std::uint32_t> colours;
    colours.reserve(board.edges.size());
    for (const CanvasEdge& edge : board.edges) {
        colours.push_back(edge.strokeHex & 0xFFFFFFU);
    }
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

// The three arrowhead markers of one colour: the marker's id prefix and attributes, then its
// shape up to the fill colour.
struct MarkerForm {
    std::string_view name;
    std::string_view attributes;
    std::string_view shape;
};

constexpr MarkerForm kMarkerForms[] = {
    {"arrow",
     "\" viewBox=\"0 0 12 12\" refX=\"10\" refY=\"6\" markerWidth=\"8\" markerHeight=\"8\" "
     "orient=\"auto-start-reverse\">",
     "<path d=\"M 1 1.5 L 11 6 L 1 10.5 z\" fill=\""},
    {"diamond",
     "\" viewBox=\"0 0 12 12\" refX=\"6\" refY=\"6\" markerWidth=\"8\" markerHeight=\"8\" orient=\"auto\">",
     "<path d=\"M 1 6 L 6 1.5 L 11 6 L 6 10.5 z\" fill=\""},
    {"circle",
     "\" viewBox=\"0 0 10 10\" refX=\"5\" refY=\"5\" markerWidth=\"7\" markerHeight=\"7\" orient=\"auto\">",
     "<circle cx=\"5\" cy=\"5\" r=\"3.5\" fill=\""},
};

void appendMarkers(std::string& out, std::uint32_t colour) {
    for (const MarkerForm& form : kMarkerForms) {
        newLine(out, 4);
        append(out, "<marker id=\"", form.name, "-");
        CanvasSVGFormat::appendHexDigits(out, colour);
        out.append(form.attributes);
        newLine(out, 6);
        append(out, form.shape, Colour{colour}, "\"/>");
        newLine(out, 4);
        out.append("</marker>");
    }
}

constexpr std::string_view kShadowPrimitives[] = {
    R"(<feGaussianBlur in="SourceAlpha" stdDeviation="5"/>)",
    R"(<feOffset dx="0" dy="4" result="offsetBlur"/>)",
    R"(<feFlood flood-color="#000000" flood-opacity="0.26"/>)",
    R"(<feComposite in2="offsetBlur" operator="in"/>)",
    R"(<feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge>)",
};

// A rough size of the finished document, so the text is built in one allocation.
std::size_t estimatedSize(const CanvasBoard& board, std::size_t sceneSize, std::size_t markerCount) {
    std::size_t size = 2048 + sceneSize + board.title.size() * 6 + markerCount * 800;
    for (const CanvasNode& node : board.nodes) {
        size += 720 + (node.title.size() + node.subtitle.size()) * 6 + node.points.size() * 40;
    }
    for (const CanvasEdge& edge : board.edges) {
        size += 320 + edge.label.size() * 6 + (edge.label.empty() ? 0 : 420);
    }
    return size;
}

// Hands the text written so far to `piece` once there is enough of it; keeps it all without one.
class Spill {
public:
    Spill(std::string& out, const Pieces* piece) : m_out(out), m_piece(piece) {}
    // True when it took the text.
    bool operator()() const {
        if (m_piece == nullptr || m_out.size() < kPieceBytes) {
            return false;
        }
        (*m_piece)(m_out);
        m_out.clear();
        return true;
    }
    // Adds `text` after what was written, handing it out as it is when it makes a piece.
    void add(const std::string& text) const {
        if (m_piece != nullptr && m_out.size() + text.size() >= kPieceBytes) {
            finish();
            (*m_piece)(text);
        } else {
            m_out.append(text);
        }
    }
    void finish() const {
        if (m_piece != nullptr && !m_out.empty()) {
            (*m_piece)(m_out);
            m_out.clear();
        }
    }

private:
    static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    std::string& m_out;
    const Pieces* m_piece;
};

// Everything after the scene: the definitions, the background and the groups, with the end tag.
// `spill` runs after each group.
template <typename Spilled>
void appendBody(std::string& out, const CanvasBoard& board, const CanvasExportOptions& options, const CanvasRect& bounds,
                const std::vector<std::uint32_t>& colours, const CanvasExportDrawList& drawList, const Spilled& spill) {
    newLine(out, 2);
    out.append("<defs>");
    if (options.includeBackground) {
        const CanvasGradientStops stops = backgroundStopsHex(board.theme);
        newLine(out, 4);
        out.append("<linearGradient id=\"boardBackdrop\" x1=\"0%\" y1=\"0%\" x2=\"100%\" y2=\"100%\">");
        newLine(out, 6);
        append(out, "<stop offset=\"0%\" stop-color=\"", Colour{stops.topLeft}, "\"/>");
        newLine(out, 6);
        append(out, "<stop offset=\"100%\" stop-color=\"", Colour{stops.bottomRight}, "\"/>");
        newLine(out, 4);
        out.append("</linearGradient>");
    }
    newLine(out, 4);
    out.append("<filter id=\"softShadow\" x=\"-12%\" y=\"-12%\" width=\"124%\" height=\"128%\">");
    // The drop shadow as its primitive chain: viewers without feDropShadow (librsvg) would leave
    // every shadowed group out.
    for (const std::string_view primitive : kShadowPrimitives) {
        newLine(out, 6);
        out.append(primitive);
    }
    newLine(out, 4);
    out.append("</filter>");
    for (const std::uint32_t colour : colours) {
        appendMarkers(out, colour);
    }
    newLine(out, 2);
    out.append("</defs>");

    if (options.includeBackground) {
        newLine(out, 2);
        append(out, "<rect x=\"", Num{bounds.x}, "\" y=\"", Num{bounds.y}, "\" width=\"");
        appendWhole(out, bounds.width);
        out.append("\" height=\"");
        appendWhole(out, bounds.height);
        out.append("\" fill=\"url(#boardBackdrop)\"/>");
    }

    for (const CanvasNode* frame : drawList.frames) {
        CanvasSVGElements::appendNodeGroup(out, *frame);
        spill();
    }
    for (const CanvasExportDrawList::Edge& edge : drawList.edges) {
        CanvasSVGElements::appendEdgeGroup(out, *edge.edge, *edge.source, *edge.target, board.theme);
        spill();
    }
    for (const CanvasNode* node : drawList.nodes) {
        CanvasSVGElements::appendNodeGroup(out, *node);
        spill();
    }
    newLine(out, 0);
    out.append("</svg>");
}

// The document into `out`, handed out in pieces on the way when `piece` is given.
void writeDocument(const CanvasBoard& board, const CanvasExportOptions& options, std::string& out,
                   const Pieces* piece, bool* sceneEmbedded) {
    const CanvasSVGFormat::NonFiniteWatch overflow;
    const CanvasRect bounds = exportBounds(board, options.padding);
    const std::vector<std::uint32_t> colours = markerColours(board);
    const CanvasExportDrawList drawList = CanvasExportDrawList::make(board);
    const Spill spill(out, piece);
    const bool withScene = options.embedSceneData;
    if (piece == nullptr) {
        // One allocation for the whole document, the scene included.
        out.reserve(estimatedSize(board, withScene ? CanvasSVGScene::sizeEstimate(board) : 0, colours.size()));
    }

    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    newLine(out, 0);
    out.append("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
    appendWhole(out, bounds.width);
    out.append("\" height=\"");
    appendWhole(out, bounds.height);
    append(out, "\" viewBox=\"", Num{bounds.x}, " ", Num{bounds.y}, " ");
    appendWhole(out, bounds.width);
    out.push_back(' ');
    appendWhole(out, bounds.height);
    out.append("\">");
    newLine(out, 2);
    append(out, "<title>", Text{board.title}, "</title>");
    if (!withScene) {
        if (sceneEmbedded != nullptr) {
            *sceneEmbedded = false;
        }
        appendBody(out, board, options, bounds, colours, drawList, spill);
    } else {
        // The scene and the rest of the document are written side by side; the rest waits in
        // its own text until the scene has gone out before it.
        std::string rest;
        bool restOverflowed = false;
        std::exception_ptr restError;
        {
            const auto write = [&] {
                try {
                    const CanvasSVGFormat::NonFiniteWatch watch;
                    rest.reserve(estimatedSize(board, 0, colours.size()));
                    appendBody(rest, board, options, bounds, colours, drawList, [] { return false; });
                    restOverflowed = watch.seen();
                } catch (...) {
                    restError = std::current_exception();
                }
            };
            std::jthread writer;
            try {
                writer = std::jthread(write);
            } catch (const std::system_error&) {
                write(); // no thread to be had: one after the other
            }
            // Pieces cannot be taken back, so a board that cannot be encoded is found before any of
            // its scene goes out (looked for while the scene and the rest are already being written);
            // held whole, a failed scene is cut off again.
            const std::size_t mark = out.size();
            newLine(out, 2);
            const bool embedded = CanvasSVGScene::append(
                out, board, spill,
                piece == nullptr ? std::function<bool()>() : [&board] { return CanvasJSON::canWriteCompact(board); });
            if (!embedded) {
                out.resize(mark);
            }
            if (sceneEmbedded != nullptr) {
                *sceneEmbedded = embedded;
            }
        }
        if (restError) {
            std::rethrow_exception(restError);
        }
        if (restOverflowed) {
            throw CanvasExportError(CanvasExportErrorCode::geometryTooLarge);
        }
        spill.add(rest);
    }
    if (overflow.seen()) {
        throw CanvasExportError(CanvasExportErrorCode::geometryTooLarge);
    }
    spill.finish();
}

} // namespace

std::string exportSVG(const CanvasBoard& board, const CanvasExportOptions& options, bool* sceneEmbedded) {
    std::string out;
    writeDocument(board, options, out, nullptr, sceneEmbedded);
    return out;
}

void exportSVG(const CanvasBoard& board, const CanvasExportOptions& options, const Pieces& piece,
               bool* sceneEmbedded) {
    std::string out;
    writeDocument(board, options, out, &piece, sceneEmbedded);
}

} // namespace CanvasExportEngine
