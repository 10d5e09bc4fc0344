/*
 * Writes one board node or one edge as an indented SVG group at the end of the caller's string. A
 * node goes from its kind to a shape writer and, for most kinds, on to a shared text block; an
 * edge has its geometry resolved, turned into path elements and written as path data, with a label
 * pill on top. Nothing is kept between calls, and order matters only within a group, where later
 * elements paint over earlier ones. The groups refer by id to a shadow filter and arrowhead
 * markers, so the enclosing document must define those ids.
 */
#include "canvas-core/Export/CanvasSVGElements.h"

#include "canvas-core/Engine/CanvasEdgeGeometry.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasSVGFormat.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace CanvasSVGElements {

namespace {

using CanvasSVGFormat::append;
using CanvasSVGFormat::Colour;
using CanvasSVGFormat::newLine;
using CanvasSVGFormat::Num;
using CanvasSVGFormat::Size;
using CanvasSVGFormat::Text;

// Appended as it stands, not through Text, inside a double-quoted attribute; a double quote in
// this list would end the attribute early.
constexpr std::string_view kFontFamily = "-apple-system, BlinkMacSystemFont, Helvetica Neue, Inter, sans-serif";

/// Calls `visit` for each line of `text` split at every line feed, empty lines kept; nothing for
/// an empty text.
template <typename Visit> void forEachLine(std::string_view text, Visit&& visit) {
    // Stops here because the loop below would otherwise visit one empty line for an empty text,
    // while lineCount reports 0 for it.
    if (text.empty()) {
        return;
    }
    std::size_t begin = 0;
    while (true) {
        const std::size_t feed = text.find('\n', begin);
        if (feed == std::string_view::npos) {
            // After a trailing line feed, begin equals the text's size, which substr accepts, so
            // the last visit gets an empty line: "a\n" yields "a" and then "".
            visit(text.substr(begin));
            return;
        }
        visit(text.substr(begin, feed - begin));
        begin = feed + 1;
    }
}

// Must agree with forEachLine, since the block height is computed from this count and the lines
// are then placed one by one. Line feeds plus one gives 2 for "a\n", matching the two visits
// there.
std::size_t lineCount(std::string_view text) {
    return text.empty() ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Centred title lines, then subtitle lines, as one block around the node's middle.
void appendTextBlock(std::string& out, const CanvasNode& node) {
    const std::size_t titleLines = lineCount(node.title);
    const std::size_t subtitleLines = lineCount(node.subtitle);
    if (titleLines == 0 && subtitleLines == 0) {
        return;
    }
    const CanvasRect& f = node.frame;
    const double fontSize = node.fontSize;
    // The subtitle is 2.5 smaller than the title but not below 10: a title of 16 gives 13.5, a
    // title of 11 gives 10.
    const double subtitleSize = std::max(fontSize - 2.5, 10.0);
    // The gap exists only between two present parts, so a title or subtitle alone stays centred
    // without a stray offset.
    const double gap = titleLines > 0 && subtitleLines > 0 ? 5 : 0;
    const double blockHeight = 1.25 * fontSize * static_cast<double>(titleLines) + gap +
                               1.28 * subtitleSize * static_cast<double>(subtitleLines);
    // A cylinder's lid takes the top of the frame, so its text sits lower.
    const double lidShift = node.kind == CanvasNodeKind::cylinder ? std::min(f.height * 0.1, 10.0) : 0;
    const double midX = f.x + f.width / 2;
    // The first baseline is the block's top plus 0.85 of the font size, because SVG places text by
    // its baseline. With a frame at y 0 and height 100, size 16 and one line each, the block is 20
    // + 5 + 17.28 = 42.28 high, so the title sits at 50 - 21.14 + 13.6 = 42.46 and the subtitle at
    // 42.46 + 20 + 5 = 67.46.
    double baseline = f.y + f.height / 2 + lidShift - blockHeight / 2 + 0.85 * fontSize;
    forEachLine(node.title, [&](std::string_view line) {
        newLine(out, 4);
        append(out, "<text x=\"", Num{midX}, "\" y=\"", Num{baseline},
               "\" text-anchor=\"middle\" font-family=\"", kFontFamily, "\" font-size=\"", Size{fontSize},
               "\" font-weight=\"600\" fill=\"", Colour{node.textHex}, "\">", Text{line}, "</text>");
        // Steps by the same 1.25 that blockHeight uses; changing one without the other moves the
        // block off centre. The subtitle's 1.28 is paired in the same way.
        baseline += 1.25 * fontSize;
    });
    baseline += gap;
    forEachLine(node.subtitle, [&](std::string_view line) {
        newLine(out, 4);
        append(out, "<text x=\"", Num{midX}, "\" y=\"", Num{baseline},
               "\" text-anchor=\"middle\" font-family=\"", kFontFamily, "\" font-size=\"", Size{subtitleSize},
               "\" font-weight=\"400\" fill=\"", Colour{node.textHex}, "\" fill-opacity=\"0.78\">",
               Text{line}, "</text>");
        baseline += 1.28 * subtitleSize;
    });
}

// fill, stroke and stroke-width, the tail most shapes share.
void appendPaint(std::string& out, const CanvasNode& node) {
    // Starts with a blank and leaves the tag open, so the caller must have closed its last
    // attribute's quote and must still add any further attributes and the closing "/>".
    append(out, " fill=\"", Colour{node.fillHex}, "\" stroke=\"", Colour{node.strokeHex},
           "\" stroke-width=\"", Size{node.strokeWidth}, "\"");
}

void appendRoundedRect(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    // The radius is capped at half the shorter side, where the ends become full half circles: a
    // 200 by 40 node with a corner radius of 30 gets 20.
    const double radius = std::min(std::min(f.width, f.height) * 0.5, node.cornerRadius);
    newLine(out, 4);
    append(out, "<rect x=\"", Num{f.x}, "\" y=\"", Num{f.y}, "\" width=\"", Size{f.width}, "\" height=\"",
           Size{f.height}, "\" rx=\"", Size{radius}, "\" ry=\"", Size{radius}, "\"");
    appendPaint(out, node);
    out.append("/>");
}

void appendDiamond(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    const double midX = f.x + f.width / 2;
    const double midY = f.y + f.height / 2;
    newLine(out, 4);
    // Corners run clockwise from the top middle, through the right, bottom and left middles; a
    // polygon closes itself, so the first point is not repeated.
    append(out, "<polygon points=\"", Num{midX}, ",", Num{f.y}, " ", Num{f.x + f.width}, ",", Num{midY}, " ",
           Num{midX}, ",", Num{f.y + f.height}, " ", Num{f.x}, ",", Num{midY}, "\"");
    appendPaint(out, node);
    out.append(" stroke-linejoin=\"round\"/>");
}

void appendEllipse(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    newLine(out, 4);
    append(out, "<ellipse cx=\"", Num{f.x + f.width / 2}, "\" cy=\"", Num{f.y + f.height / 2}, "\" rx=\"",
           Size{f.width / 2}, "\" ry=\"", Size{f.height / 2}, "\"");
    appendPaint(out, node);
    out.append("/>");
}

void appendCylinder(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    // The lid's vertical radius is 18% of the height up to 16: a height of 50 gives 9, a height of
    // 200 gives 16.
    const double lid = std::min(f.height * 0.18, 16.0);
    newLine(out, 4);
    // The body's sides run from y + lid to bottom - lid. Sweep flag 0 makes the left-to-right arc
    // bulge downwards by lid, so it just touches the frame's bottom edge; flag 1 would curve it up
    // into the body.
    append(out, "<path d=\"M ", Num{f.x}, " ", Num{f.y + lid}, " L ", Num{f.x}, " ",
           Num{f.y + f.height - lid}, " A ", Size{f.width / 2}, " ", Size{lid}, " 0 0 0 ", Num{f.x + f.width},
           " ", Num{f.y + f.height - lid}, " L ", Num{f.x + f.width}, " ", Num{f.y + lid}, " Z\"");
    appendPaint(out, node);
    out.append("/>");
    // The lid must come after the body: it covers the straight line that closes the body path
    // across the top. Its centre at y + lid puts its upper edge on the frame's top.
    newLine(out, 4);
    append(out, "<ellipse cx=\"", Num{f.x + f.width / 2}, "\" cy=\"", Num{f.y + lid}, "\" rx=\"",
           Size{f.width / 2}, "\" ry=\"", Size{lid}, "\"");
    appendPaint(out, node);
    out.append("/>");
}

void appendCloud(std::string& out, const CanvasNode& node) {
    newLine(out, 4);
    out.append("<path d=\"");
    // appendPathData adds neither quotes nor a tag, so the attribute is opened before the call and
    // closed after it.
    appendPathData(out, CanvasShapePaths::cloudOutline(node.frame));
    out.append("\"");
    appendPaint(out, node);
    out.append(" stroke-linejoin=\"round\"/>");
}

void appendStickyNote(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    // The fold is a fifth of the shorter side up to 20: a 160 by 80 note gets 16, a 200 by 200
    // note gets 20.
    const double fold = std::min(std::min(f.width, f.height) * 0.2, 20.0);
    const double right = f.x + f.width;
    const double bottom = f.y + f.height;
    newLine(out, 4);
    // The outline skips the bottom right corner, running from the right edge at bottom - fold
    // diagonally to the bottom edge at right - fold.
    append(out, "<path d=\"M ", Num{f.x}, " ", Num{f.y}, " L ", Num{right}, " ", Num{f.y}, " L ", Num{right},
           " ", Num{bottom - fold}, " L ", Num{right - fold}, " ", Num{bottom}, " L ", Num{f.x}, " ",
           Num{bottom}, " Z\"");
    appendPaint(out, node);
    out.append(" stroke-linejoin=\"round\"/>");
    newLine(out, 4);
    // The flap is the triangle on the inner side of that diagonal. It is drawn second so that its
    // translucent stroke colour tints the note's fill beneath it.
    append(out, "<path d=\"M ", Num{right - fold}, " ", Num{bottom}, " L ", Num{right - fold}, " ",
           Num{bottom - fold}, " L ", Num{right}, " ", Num{bottom - fold}, " Z\" fill=\"",
           Colour{node.strokeHex}, "\" fill-opacity=\"0.35\" stroke=\"", Colour{node.strokeHex},
           "\" stroke-width=\"1\"/>");
}

void appendFrame(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    newLine(out, 4);
    append(out, "<rect x=\"", Num{f.x}, "\" y=\"", Num{f.y}, "\" width=\"", Size{f.width}, "\" height=\"",
           Size{f.height}, "\" rx=\"", Size{std::min(node.cornerRadius, 18.0)}, "\" fill=\"",
           Colour{node.fillHex}, "\" fill-opacity=\"0.42\" stroke=\"", Colour{node.strokeHex},
           "\" stroke-width=\"", Size{node.strokeWidth}, "\" stroke-dasharray=\"8 5\"/>");
    if (node.title.empty()) {
        return;
    }
    const auto characters = static_cast<double>(CanvasExportText::characterCount(node.title));
    // The width is estimated from the character count, with no font measured: 10 characters give
    // 98, and 5 give 60, raised to 92. The outer min lets the frame win over that minimum, so a
    // frame 100 wide caps the pill at 80.
    const double pillWidth = std::min(std::max(characters * 7.6 + 22, 92.0), f.width - 20);
    newLine(out, 4);
    append(out, "<rect x=\"", Num{f.x + 12}, "\" y=\"", Num{f.y + 10}, "\" width=\"", Size{pillWidth},
           "\" height=\"24\" rx=\"7\" fill=\"", Colour{node.strokeHex}, "\" fill-opacity=\"0.22\"/>");
    newLine(out, 4);
    // The text starts 10 inside the pill's left edge, and its baseline at y + 26 falls within the
    // pill's span from y + 10 to y + 34. The title is written as one text element, not split at
    // line feeds.
    append(out, "<text x=\"", Num{f.x + 22}, "\" y=\"", Num{f.y + 26}, "\" font-family=\"", kFontFamily,
           "\" font-size=\"12\" font-weight=\"700\" fill=\"", Colour{node.textHex}, "\">", Text{node.title},
           "</text>");
}

void appendFreehand(std::string& out, const CanvasNode& node) {
    const std::vector<CanvasPoint> points = node.absoluteFreehandPoints();
    // A stroke needs two points; with fewer no path is written and the node's group stays empty.
    if (points.size() < 2) {
        return;
    }
    newLine(out, 4);
    out.append("<path d=\"");
    appendPathData(out, CanvasShapePaths::smoothedFreehand(points));
    // The explicit "none" matters because SVG fills a path with black by default, which would
    // flood the area the stroke encloses.
    append(out, "\" fill=\"none\" stroke=\"", Colour{node.strokeHex}, "\" stroke-width=\"",
           Size{node.strokeWidth}, "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>");
}

void appendWindow(std::string& out, const CanvasNode& node) {
    const CanvasRect& f = node.frame;
    // The title bar takes 28% of the height up to 32: a height of 100 gives 28, a height of 200
    // gives 32. The buttons, title and subtitle are all placed from this value.
    const double bar = std::min(f.height * 0.28, 32.0);
    newLine(out, 4);
    append(out, "<rect x=\"", Num{f.x}, "\" y=\"", Num{f.y}, "\" width=\"", Size{f.width}, "\" height=\"",
           Size{f.height}, "\" rx=\"10\"");
    appendPaint(out, node);
    out.append("/>");
    newLine(out, 4);
    append(out, "<line x1=\"", Num{f.x}, "\" y1=\"", Num{f.y + bar}, "\" x2=\"", Num{f.x + f.width},
           "\" y2=\"", Num{f.y + bar}, "\" stroke=\"", Colour{node.strokeHex},
           "\" stroke-width=\"1.2\" stroke-opacity=\"0.65\"/>");
    static constexpr struct {
        double offset;
        std::string_view colour;
    } kButtons[] = {{16, "#FF5F56"}, {30, "#FFBD2E"}, {44, "#27C93F"}};
    for (const auto& button : kButtons) {
        newLine(out, 4);
        append(out, "<circle cx=\"", Num{f.x + button.offset}, "\" cy=\"", Num{f.y + bar / 2},
               "\" r=\"4.5\" fill=\"", button.colour, "\"/>");
    }
    if (!node.title.empty()) {
        newLine(out, 4);
        // Starting at x + 60 clears the last button, which is centred at 44 with radius 4.5 and so
        // ends at 48.5. The extra 4 lowers the baseline so the letters sit around the bar's
        // middle.
        append(out, "<text x=\"", Num{f.x + 60}, "\" y=\"", Num{f.y + bar / 2 + 4}, "\" font-family=\"",
               kFontFamily, "\" font-size=\"11.5\" font-weight=\"600\" fill=\"", Colour{node.textHex}, "\">",
               Text{node.title}, "</text>");
    }
    if (!node.subtitle.empty()) {
        newLine(out, 4);
        // The baseline is the middle of the area below the bar: with a height of 200 and a bar of
        // 32 it lies 32 + 84 = 116 below the top.
        append(out, "<text x=\"", Num{f.x + f.width / 2}, "\" y=\"", Num{f.y + bar + (f.height - bar) / 2},
               "\" text-anchor=\"middle\" font-family=\"", kFontFamily, "\" font-size=\"12\" fill=\"",
               Colour{node.textHex}, "\" fill-opacity=\"0.78\">", Text{node.subtitle}, "</text>");
    }
}

// Decides whether appendNodeGroup puts the shadow filter on the whole group, which then applies to
// the node's text as well as its shape.
bool castsShadow(CanvasNodeKind kind) {
    return kind != CanvasNodeKind::text && kind != CanvasNodeKind::frame &&
           kind != CanvasNodeKind::freehandPath;
}

std::string_view markerKind(ArrowheadKind arrow) {
    switch (arrow) {
    case ArrowheadKind::arrow:
        return "arrow";
    case ArrowheadKind::diamond:
        return "diamond";
    case ArrowheadKind::circle:
        return "circle";
    case ArrowheadKind::none:
        break;
    }
    // An empty name would give a broken reference, so appendMarkerReference returns on none before
    // asking for it.
    return {};
}

void appendMarkerReference(std::string& out, std::string_view attribute, ArrowheadKind arrow,
                           std::uint32_t colour) {
    if (arrow == ArrowheadKind::none) {
        return;
    }
    // The id is the marker name, a hyphen and the colour's hex digits, and must match the marker
    // definitions character for character. A new arrowhead kind therefore needs a definition under
    // the same name.
    append(out, " ", attribute, "=\"url(#", markerKind(arrow), "-");
    CanvasSVGFormat::appendHexDigits(out, colour);
    out.append(")\"");
}

void appendPoint(std::string& out, CanvasPoint point) {
    append(out, Num{point.x}, " ", Num{point.y});
}

// The edge's routed path as path elements, so it is written like every other outline.
std::vector<CanvasPathElement> edgePath(EdgeRouting routing, const ResolvedEdgeGeometry& geometry) {
    // The path opens with a move to the start, which the segments below continue from.
    std::vector<CanvasPathElement> path{{CanvasPathVerb::moveTo, geometry.start, {}, {}}};
    switch (routing) {
    case EdgeRouting::straight:
        path.push_back({CanvasPathVerb::lineTo, geometry.end, {}, {}});
        break;
    case EdgeRouting::curved:
        path.push_back({CanvasPathVerb::cubicTo, geometry.control1, geometry.control2, geometry.end});
        break;
    case EdgeRouting::orthogonal:
        // Starts at 1 because the opening move already stands for the first waypoint. With fewer
        // than two waypoints the path keeps only that move.
        for (std::size_t i = 1; i < geometry.orthogonalWaypoints.size(); ++i) {
            path.push_back({CanvasPathVerb::lineTo, geometry.orthogonalWaypoints[i], {}, {}});
        }
        break;
    }
    return path;
}

} // namespace

void appendPathData(std::string& out, std::span<const CanvasPathElement> path) {
    bool first = true;
    for (const CanvasPathElement& element : path) {
        // The blank goes before every element but the first, so the data has none at either end,
        // and an empty path appends nothing.
        if (!first) {
            out.push_back(' ');
        }
        first = false;
        switch (element.verb) {
        case CanvasPathVerb::moveTo:
            out.append("M ");
            appendPoint(out, element.p1);
            break;
        case CanvasPathVerb::lineTo:
            out.append("L ");
            appendPoint(out, element.p1);
            break;
        case CanvasPathVerb::quadTo:
            out.append("Q ");
            // For curves the control points come first and the end point last: p2 ends a quadratic
            // and p3 a cubic.
            appendPoint(out, element.p1);
            out.append(", ");
            appendPoint(out, element.p2);
            break;
        case CanvasPathVerb::cubicTo:
            out.append("C ");
            appendPoint(out, element.p1);
            out.append(", ");
            appendPoint(out, element.p2);
            out.append(", ");
            appendPoint(out, element.p3);
            break;
        case CanvasPathVerb::close:
            out.push_back('Z');
            break;
        }
    }
}

void appendNodeGroup(std::string& out, const CanvasNode& node) {
    newLine(out, 2);
    append(out, "<g opacity=\"", Num{node.opacity},
           castsShadow(node.kind) ? "\" filter=\"url(#softShadow)\">" : "\">");
    // Kinds that write their own text, or none, switch this off; leaving it on for a frame or
    // window would draw the title twice.
    bool textBlock = true;
    switch (node.kind) {
    case CanvasNodeKind::rectangle:
    case CanvasNodeKind::roundedRect:
    case CanvasNodeKind::wireframeButton:
    case CanvasNodeKind::mindMapNode:
        appendRoundedRect(out, node);
        break;
    case CanvasNodeKind::diamond:
        appendDiamond(out, node);
        break;
    case CanvasNodeKind::ellipse:
        appendEllipse(out, node);
        break;
    case CanvasNodeKind::cylinder:
        appendCylinder(out, node);
        break;
    case CanvasNodeKind::cloud:
        appendCloud(out, node);
        break;
    case CanvasNodeKind::stickyNote:
        appendStickyNote(out, node);
        break;
    case CanvasNodeKind::text:
        // A text node has no outline; its group holds just the text block.
        break;
    case CanvasNodeKind::frame:
        appendFrame(out, node);
        textBlock = false;
        break;
    case CanvasNodeKind::freehandPath:
        appendFreehand(out, node);
        textBlock = false;
        break;
    case CanvasNodeKind::wireframeWindow:
        appendWindow(out, node);
        textBlock = false;
        break;
    }
    if (textBlock) {
        appendTextBlock(out, node);
    }
    newLine(out, 2);
    out.append("</g>");
}

void appendEdgeGroup(std::string& out, const CanvasEdge& edge, const CanvasNode& source,
                     const CanvasNode& target, CanvasBoardTheme theme) {
    const ResolvedEdgeGeometry geometry = resolveEdgeGeometry(edge, source, target);
    newLine(out, 2);
    out.append("<g class=\"edge\">");
    newLine(out, 4);
    out.append("<path d=\"");
    appendPathData(out, edgePath(edge.routing, geometry));
    append(out, "\" fill=\"none\" stroke=\"", Colour{edge.strokeHex}, "\" stroke-width=\"",
           Size{edge.strokeWidth}, "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"");
    if (edge.isDashed) {
        out.append(" stroke-dasharray=\"7 5\"");
    }
    // These attributes belong to the path tag, which is still open here, so they must precede the
    // "/>" below.
    appendMarkerReference(out, "marker-start", edge.startArrow, edge.strokeHex);
    appendMarkerReference(out, "marker-end", edge.endArrow, edge.strokeHex);
    out.append("/>");

    const std::string_view label = CanvasExportText::trimmed(edge.label);
    // The test is on the trimmed label, so one made only of blanks gets no pill.
    if (!label.empty()) {
        const double pillWidth = CanvasExportText::edgeLabelPillWidth(label);
        const CanvasPoint mid = geometry.midPoint;
        newLine(out, 4);
        // The pill is 22 high and starts 11 above the midpoint, which centres it on the edge. It
        // follows the path so that it covers the line behind the label.
        append(out, "<rect x=\"", Num{mid.x - pillWidth / 2}, "\" y=\"", Num{mid.y - 11}, "\" width=\"",
               Size{pillWidth}, "\" height=\"22\" rx=\"7\" fill=\"", Colour{defaultEdgeLabelBgHex(theme)},
               "\" stroke=\"", Colour{edge.strokeHex}, "\" stroke-width=\"1\" fill-opacity=\"0.94\"/>");
        newLine(out, 4);
        append(out, "<text x=\"", Num{mid.x}, "\" y=\"", Num{mid.y + 4},
               "\" text-anchor=\"middle\" font-family=\"", kFontFamily,
               "\" font-size=\"11\" font-weight=\"600\" fill=\"", Colour{defaultEdgeLabelTextHex(theme)},
               "\">", Text{label}, "</text>");
    }
    newLine(out, 2);
    out.append("</g>");
}

} // namespace CanvasSVGElements
