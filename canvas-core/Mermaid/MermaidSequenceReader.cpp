// The sequence diagram reader: participants side by side in one row, messages as numbered edges.
// It places its nodes itself; sequence diagrams are never laid out.

#include "VornKit/Foundation/VornASCII.h"
#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace MermaidReaders {

namespace {

using MermaidText::trimBlanks;

// The name is the key that messages are matched by and becomes the node's mermaidID; the label is
// only the title shown.
struct Participant {
    std::string name;
    std::string label;
    CanvasNodeKind kind = CanvasNodeKind::roundedRect;
};

// The three views point into the caller's line text, so a message is usable only while that text
// lives; numberedLabel copies the label into the edge.
struct Message {
    std::string_view src;
    std::string_view dst;
    std::string_view label;
    bool isDashed = false;
};

struct MessageOperator {
    std::string_view text;
    bool isDashed;
};

// Tried in this order: a longer form is found before the shorter one it contains.
constexpr std::array<MessageOperator, 6> kOperators{{
    {"-->>", true},
    {"->>", false},
    {"-->", true},
    {"->", false},
    {"--x", true},
    {"-x", false},
}};

// Participants in order of first appearance, with an index from name to position. Entries are only
// appended, so a position stays valid for the whole parse, and parseSequenceDiagram relies on it
// matching the position in its node list.
class Participants {
public:
    // Index of the participant, or empty.
    std::optional<std::size_t> find(std::string_view name) const {
        const auto found = m_index.find(std::string(name));
        return found == m_index.end() ? std::nullopt : std::optional<std::size_t>(found->second);
    }

    // The name must not be registered yet: emplace would keep the old position while the list
    // still grew. The index entry is made first because the list size is then the new entry's
    // position and the name has not been moved from. The returned reference lasts only until the
    // next add.
    Participant& add(std::string name, std::string label, CanvasNodeKind kind) {
        m_index.emplace(name, m_list.size());
        m_list.push_back(Participant{std::move(name), std::move(label), kind});
        return m_list.back();
    }

    Participant& at(std::size_t index) { return m_list[index]; }
    const std::vector<Participant>& list() const { return m_list; }

    // A name met in a message: new names join with their own name as label.
    void registerName(std::string_view raw) {
        // An empty name is not registered, so a message without a source or target adds no blank
        // participant.
        const std::string_view name = MermaidText::trim(raw);
        if (!name.empty() && !find(name)) {
            add(std::string(name), std::string(name), CanvasNodeKind::roundedRect);
        }
    }

private:
    std::vector<Participant> m_list;
    std::unordered_map<std::string, std::size_t> m_index;
};

// Handles both declaration forms; prefixLength is the length of the keyword with its blank. From
// "participant A as Alice" the rest is "A as Alice", " as " is found at 1, the id is "A" and the
// alias starts at offset 5, "Alice".
void declare(Participants& participants, std::string_view t, std::size_t prefixLength, CanvasNodeKind kind) {
    const std::string_view rest = trimBlanks(t.substr(prefixLength));
    std::string_view id = rest;
    std::optional<std::string_view> alias;
    if (const std::size_t as = MermaidText::findNoCase(rest, " as "); as != std::string_view::npos) {
        id = trimBlanks(rest.substr(0, as));
        alias = MermaidText::unquote(rest.substr(as + 4));
    }
    id = MermaidText::trim(id);
    if (id.empty()) {
        return;
    }
    // A repeated declaration can change the label but not the kind or the place in the row: "actor
    // A" after a message that already named A leaves it a rounded rectangle.
    if (const auto existing = participants.find(id)) {
        if (alias && !alias->empty()) {
            participants.at(*existing).label = std::string(*alias);
        }
        return;
    }
    participants.add(std::string(id), std::string(alias ? *alias : id), kind);
}

// Must be asked before parseMessage, because the text of a note may contain an arrow and would
// otherwise be read as a message. "end" is compared as a whole line, so a participant whose name
// merely begins with it can still send messages.
bool isSkipped(std::string_view t) {
    using MermaidText::startsWithNoCase;
    return startsWithNoCase(t, "note ") || startsWithNoCase(t, "loop ") || startsWithNoCase(t, "alt ") ||
           startsWithNoCase(t, "else") || VornASCII::equalsIgnoringCase(t, "end") ||
           startsWithNoCase(t, "activate ") || startsWithNoCase(t, "deactivate ");
}

// The operator is chosen by its order in kOperators, not by its position in the line. The result
// may have an empty source or target; the edge loop in parseSequenceDiagram drops such messages.
std::optional<Message> parseMessage(std::string_view t) {
    for (const MessageOperator& op : kOperators) {
        const std::size_t at = t.find(op.text);
        if (at == std::string_view::npos) {
            continue;
        }
        Message message;
        message.isDashed = op.isDashed;
        message.src = trimBlanks(t.substr(0, at));
        const std::string_view rest = trimBlanks(t.substr(at + op.text.size()));
        std::string_view to = rest;
        // Only the first colon splits, so "B: at 10:30" gives the target "B" and the label "at
        // 10:30".
        if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
            to = trimBlanks(rest.substr(0, colon));
            message.label = trimBlanks(rest.substr(colon + 1));
        }
        // "+" and "-" around the target are activation shorthand.
        const std::size_t first = to.find_first_not_of("+-");
        // Only the ends are stripped: "+B" becomes "B", while "my-svc" keeps its inner hyphen. A
        // target made of signs alone becomes empty.
        to = first == std::string_view::npos ? std::string_view{}
                                             : to.substr(first, to.find_last_not_of("+-") - first + 1);
        message.dst = to;
        return message;
    }
    return std::nullopt;
}

// "k. text", or "#k" without text. A text that already carries the number this message would get
// keeps it as written, so writing a board out and reading it back does not number it twice.
std::string numberedLabel(std::size_t k, std::string_view text) {
    const std::string number = MermaidText::decimal(static_cast<long long>(k));
    const std::string prefix = number + ". ";
    if (text.empty()) {
        return "#" + number;
    }
    // For message 2, "2. Save" stays as it is, "Save" becomes "2. Save", and "3. Save" becomes "2.
    // 3. Save" because its number is not the one due.
    if (text.starts_with(prefix) || text == "#" + number) {
        return std::string(text);
    }
    return prefix + std::string(text);
}

} // namespace

// Works in two passes: the lines fill the participants and messages, then nodes and edges are
// built. Edges have to wait because they need the node ids, and a later declaration may still
// change a label.
MermaidParseResult parseSequenceDiagram(const Lines& lines) {
    RandomIDs randomIDs;
    Participants participants;
    std::vector<Message> messages;
    for (const std::string_view line : lines) {
        const std::string_view t = MermaidText::cleanLine(line);
        if (t.empty()) {
            continue;
        }
        if (MermaidText::startsWithNoCase(t, "participant ")) {
            declare(participants, t, 12, CanvasNodeKind::roundedRect);
        } else if (MermaidText::startsWithNoCase(t, "actor ")) {
            declare(participants, t, 6, CanvasNodeKind::ellipse);
        } else if (isSkipped(t)) {
            continue;
        } else if (auto message = parseMessage(t)) {
            // The source is registered before the target, so undeclared participants stand in the
            // row in the order they are read.
            participants.registerName(message->src);
            participants.registerName(message->dst);
            messages.push_back(*message);
        }
    }

    std::vector<CanvasNode> nodes;
    nodes.reserve(participants.list().size());
    for (std::size_t i = 0; i < participants.list().size(); ++i) {
        const Participant& participant = participants.list()[i];
        const CanvasNodeStyle style = defaultStyle(participant.kind);
        CanvasNode node;
        node.id = randomIDs.next();
        node.kind = participant.kind;
        // A step of 240 with a width of 176 leaves a gap of 64 between neighbours; the third
        // participant starts at x = 480.
        node.frame = CanvasRect(static_cast<double>(i) * 240, 0, 176, 64);
        node.title = participant.label;
        node.subtitle = "Participant";
        node.fillHex = style.fill;
        node.strokeHex = style.stroke;
        node.textHex = style.text;
        node.opacity = 1;
        node.cornerRadius = defaultCornerRadius(participant.kind);
        node.strokeWidth = 2;
        node.fontSize = 14;
        node.zIndex = static_cast<std::int64_t>(i);
        node.mermaidID = participant.name;
        nodes.push_back(std::move(node));
    }

    std::vector<CanvasEdge> edges;
    for (std::size_t k = 0; k < messages.size(); ++k) {
        const Message& message = messages[k];
        // The position found here also indexes nodes, since the loop above made one node per
        // participant in list order.
        const auto src = participants.find(message.src);
        const auto dst = participants.find(message.dst);
        if (!src || !dst) {
            continue;
        }
        CanvasEdge edge;
        edge.id = randomIDs.next();
        edge.sourceNodeID = nodes[*src].id;
        edge.targetNodeID = nodes[*dst].id;
        edge.routing = EdgeRouting::curved;
        edge.isDashed = message.isDashed;
        edge.strokeHex = message.isDashed ? 0x94A3B8 : 0x5CC4FF;
        edge.strokeWidth = 2;
        edge.startArrow = ArrowheadKind::none;
        edge.endArrow = ArrowheadKind::arrow;
        // The number counts messages, not edges, so a dropped message leaves a gap: "A->>B",
        // "->>B", "B->>A" give the labels "#1" and "#3".
        edge.label = numberedLabel(k + 1, message.label);
        edges.push_back(std::move(edge));
    }
    // The warnings stay empty: a line that fits no form is passed over silently in this reader.
    return MermaidParseResult{MermaidDiagramKind::sequenceDiagram, std::move(nodes), std::move(edges), {}};
}

} // namespace MermaidReaders
