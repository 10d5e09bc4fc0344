// The parse front end: fence stripping, line ends, the header line and dispatch to a reader.

#include "VornKit/Foundation/VornASCII.h"
#include "canvas-core/Layout/CanvasLayoutEngine.h"
#include "canvas-core/Mermaid/MermaidCodecEngine.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <string>

namespace MermaidReaders {

// Takes the nodes by value so that a caller can move them in and receive the positioned ones back;
// the edges are only read.
std::vector<CanvasNode> layOut(CanvasLayoutMode mode, std::vector<CanvasNode> nodes,
                               const std::vector<CanvasEdge>& edges) {
    return CanvasLayoutEngine::apply(mode, std::move(nodes), edges, CanvasPoint(80, 80));
}

bool isStylingDirective(std::string_view statement) {
    // The trailing space makes each keyword a whole word: "class A bold" matches, while "classA
    // --> B" does not.
    for (const std::string_view keyword : {"classdef ", "class ", "style ", "linkstyle ", "direction "}) {
        if (MermaidText::startsWithNoCase(statement, keyword)) {
            return true;
        }
    }
    return false;
}

} // namespace MermaidReaders

namespace MermaidCodecEngine {

namespace {

// The result is never empty: "" gives one empty line and "a\n" gives "a" and "". The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool isFenceLine(std::string_view line) {
    return MermaidText::trimBlanks(line).starts_with("```");
}

// The text without a surrounding code fence; a fence that never closes loses only its first line.
std::string stripFences(std::string_view text) {
    const std::string_view t = MermaidText::trim(text);
    if (!t.starts_with("```")) {
        return std::string(t);
    }
    std::vector<std::string_view> lines = splitLines(t);
    std::size_t first = 0;
    std::size_t last = lines.size();
    if (isFenceLine(lines[first])) {
        ++first;
    }
    // The comparison with first covers a text that is a single fence line: first and last are then
    // both 1, and the result is empty.
    if (last > first && isFenceLine(lines[last - 1])) {
        --last;
    }
    std::string out;
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            out += '\n';
        }
        out.append(lines[i]);
    }
    return out;
}

// True when the header starts with `keyword` followed by white space or nothing: a first
// statement such as "graphql --> db" is not a "graph" header.
bool startsWithKeyword(std::string_view header, std::string_view keyword) {
    if (!MermaidText::startsWithNoCase(header, keyword)) {
        return false;
    }
    std::size_t pos = keyword.size();
    // The length test comes first, so decodeAt is never asked to read past the end when the header
    // is the keyword alone.
    return pos == header.size() || MermaidText::isWhitespaceOrNewline(MermaidText::decodeAt(header, pos));
}

MermaidDiagramKind flowchartDirection(std::string_view header) {
    // The second white-space separated word decides; anything but LR or RL reads top-down.
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    std::size_t wordStart = std::string_view::npos;
    while (pos < header.size() && words.size() < 2) {
        // decodeAt moves pos past the character it reads, so the start of that character is kept
        // here for cutting words.
        const std::size_t here = pos;
        const bool space = MermaidText::isWhitespaceOrNewline(MermaidText::decodeAt(header, pos));
        if (space && wordStart != std::string_view::npos) {
            words.push_back(header.substr(wordStart, here - wordStart));
            wordStart = std::string_view::npos;
        } else if (!space && wordStart == std::string_view::npos) {
            wordStart = here;
        }
    }
    // A word that runs to the end of the header has no space after it to close it. In "flowchart
    // LR" the loop stores "flowchart", and "LR" is added here from offset 10.
    if (words.size() < 2 && wordStart != std::string_view::npos) {
        words.push_back(header.substr(wordStart));
    }
    if (words.size() >= 2 &&
        (VornASCII::equalsIgnoringCase(words[1], "LR") || VornASCII::equalsIgnoringCase(words[1], "RL"))) {
        return MermaidDiagramKind::flowchartLR;
    }
    return MermaidDiagramKind::flowchartTD;
}

} // namespace

// Normalises the text, finds the first line that is not empty once cleaned and picks a reader by
// its keyword, ignoring case.
MermaidParseResult parse(std::string_view input) {
    // Line ends are normalised before the fence is looked for, so CR-only text loses no lines.
    if (input.starts_with("\xEF\xBB\xBF")) {
        input.remove_prefix(3); // a byte-order mark is not part of the header line
    }
    // This string owns the characters that rawLines, meaningful and the readers' lines view, so it
    // has to live until the chosen reader returns.
    const std::string text = stripFences(MermaidText::replaceLineBreaks(MermaidText::validUTF8(input), "\n"));
    const std::vector<std::string_view> rawLines = splitLines(text);

    std::vector<std::string_view> meaningful;
    std::size_t headerIndex = rawLines.size();
    for (std::size_t i = 0; i < rawLines.size(); ++i) {
        // cleanLine only decides whether a line counts; the line is stored as it stood, with its
        // indentation.
        if (!MermaidText::cleanLine(rawLines[i]).empty()) {
            if (meaningful.empty()) {
                headerIndex = i;
            }
            meaningful.push_back(rawLines[i]);
        }
    }
    if (meaningful.empty()) {
        return MermaidParseResult{MermaidDiagramKind::flowchartTD, {}, {},
                                  {std::string(MermaidCodecEngine::kEmptyInputWarning)}};
    }

    const std::string_view header = MermaidText::cleanLine(meaningful.front());
    const MermaidReaders::Lines body(meaningful.begin() + 1, meaningful.end());
    if (startsWithKeyword(header, "mindmap")) {
        // The mind-map reader gets every raw line after the header, blank ones included, and does
        // its own skipping and "%%" cutting. headerIndex is a valid index here because meaningful
        // is not empty.
        const MermaidReaders::Lines after(rawLines.begin() + static_cast<std::ptrdiff_t>(headerIndex) + 1,
                                          rawLines.end());
        return MermaidReaders::parseMindmap(after);
    }
    if (startsWithKeyword(header, "erdiagram")) {
        return MermaidReaders::parseERDiagram(body);
    }
    if (startsWithKeyword(header, "sequencediagram")) {
        return MermaidReaders::parseSequenceDiagram(body);
    }
    // The "-v2" form needs its own test, as the hyphen after "statediagram" is not white space and
    // fails the first one.
    if (startsWithKeyword(header, "statediagram") || startsWithKeyword(header, "statediagram-v2")) {
        return MermaidReaders::parseStateDiagram(body);
    }
    if (startsWithKeyword(header, "flowchart") || startsWithKeyword(header, "graph")) {
        return MermaidReaders::parseFlowchart(body, flowchartDirection(header));
    }
    // No known header was found, so the first line is itself passed on as a statement, unlike in
    // body, which leaves it out.
    return MermaidReaders::parseFlowchart(meaningful, MermaidDiagramKind::flowchartTD);
}

} // namespace MermaidCodecEngine
