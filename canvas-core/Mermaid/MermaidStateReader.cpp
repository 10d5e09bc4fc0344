// The state diagram reader: transitions between states, "[*]" as one shared start and end node,
// description lines as titles. Composite states are read flat.

#include "canvas-core/Mermaid/MermaidRandomIDs_p.h"
#include "canvas-core/Mermaid/MermaidReaders_p.h"
#include "canvas-core/Mermaid/MermaidText_p.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace MermaidReaders {

namespace {

using MermaidText::trimBlanks;

constexpr std::string_view kStartName = "__start__";

// The source and target are names returned by registerState, which makes them valid keys for the
// id lookup later. The label still points into the caller's text.
struct Transition {
    std::string src;
    std::string dst;
    std::string_view label;
};

// Keeps states in order of first mention, which the hash map alone would lose. Each name in
// m_order has exactly one entry in m_labels, so label() may use at(); it throws for a name that
// was never registered.
class StateTable {
public:
    // The registered state name for a raw state text.
    std::string registerState(std::string_view raw, std::optional<std::string_view> title) {
        const std::string_view n = MermaidText::trim(raw);
        // The marker gives the same name whether it is a source or a target, which is what makes
        // start and end share one node. A title passed with it is ignored.
        if (n == "[*]") {
            if (!m_labels.contains(std::string(kStartName))) {
                m_order.emplace_back(kStartName);
                m_labels.emplace(kStartName, "Start / End");
            }
            return std::string(kStartName);
        }
        std::string name(n);
        if (const auto found = m_labels.find(name); found != m_labels.end()) {
            // A mention without a title leaves the label alone, so "Idle --> Busy" after "Idle:
            // Waiting" keeps "Waiting". Among several descriptions the last one wins.
            if (title && !title->empty()) {
                found->second = std::string(*title);
            }
            return name;
        }
        m_order.push_back(name);
        m_labels.emplace(name, title ? std::string(*title) : name);
        return name;
    }

    const std::vector<std::string>& order() const { return m_order; }
    const std::string& label(const std::string& name) const { return m_labels.at(name); }

private:
    std::vector<std::string> m_order;
    std::unordered_map<std::string, std::string> m_labels;
};

} // namespace

// Collects states and transitions first, then builds nodes, edges and finally the layout. A
// description may follow the transitions that use its state, so titles, and the sizes derived from
// them, are settled only after the last line.
MermaidParseResult parseStateDiagram(const Lines& lines) {
    RandomIDs randomIDs;
    StateTable states;
    std::vector<Transition> transitions;
    std::vector<std::string> warnings;
    for (const std::string_view line : lines) {
        const std::string_view t = MermaidText::cleanLine(line);
        if (t.empty() || MermaidText::startsWithNoCase(t, "direction ") || t == "{" || t == "}") {
            continue;
        }
        // Arrows are looked for before colons because a labelled transition has both. In "A --> B:
        // go" the arrow is at 2, the rest is "B: go", and its colon separates the target "B" from
        // the label "go".
        if (const std::size_t arrow = t.find("-->"); arrow != std::string_view::npos) {
            // Only the first arrow splits: the rest, later arrows included, is the target.
            const std::string_view src = trimBlanks(t.substr(0, arrow));
            const std::string_view rest = trimBlanks(t.substr(arrow + 3));
            std::string_view dst = rest;
            std::string_view label;
            if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
                dst = trimBlanks(rest.substr(0, colon));
                label = trimBlanks(rest.substr(colon + 1));
            }
            std::string s = states.registerState(src, std::nullopt);
            std::string d = states.registerState(dst, std::nullopt);
            transitions.push_back(Transition{std::move(s), std::move(d), label});
            continue;
        }
        if (const std::size_t colon = t.find(':'); colon != std::string_view::npos) {
            const std::string_view name = trimBlanks(t.substr(0, colon));
            const std::string_view description = trimBlanks(t.substr(colon + 1));
            // A blank before the colon means the line is no state description: "note right of A:
            // text" falls through to the checks below instead of creating a state called "note
            // right of A".
            if (!name.empty() && name.find(' ') == std::string_view::npos) {
                // With nothing after the colon the name itself is passed as title, so "A:"
                // registers A and also sets an earlier description back to "A".
                states.registerState(name, description.empty() ? name : description);
                continue;
            }
        }
        // The opening line of a composite state stays quiet: its inner lines are read flat.
        if (!t.ends_with('{') && !isStylingDirective(t)) {
            warnings.push_back(skippedLineWarning(t));
        }
    }

    std::vector<CanvasNode> nodes;
    nodes.reserve(states.order().size());
    std::unordered_map<std::string, VornUUID> ids;
    for (std::size_t i = 0; i < states.order().size(); ++i) {
        const std::string& name = states.order()[i];
        const bool isStart = name == kStartName;
        const CanvasNodeKind kind = isStart ? CanvasNodeKind::ellipse : CanvasNodeKind::roundedRect;
        CanvasNode node;
        node.id = randomIDs.next();
        node.kind = kind;
        node.title = states.label(name);
        // The title must already be set, since the frame is measured from it.
        node.frame = sizedFrame(kind, node.title, "", false);
        node.fillHex = isStart ? 0x1E293B : 0x243B7E;
        node.strokeHex = isStart ? 0x38BDF8 : 0x5CC4FF;
        node.textHex = 0xF8FAFC;
        node.opacity = 1;
        node.cornerRadius = isStart ? 10 : 16;
        node.strokeWidth = 2;
        node.fontSize = 14;
        node.zIndex = static_cast<std::int64_t>(i);
        // The shared node is published under a readable id in place of the internal key.
        node.mermaidID = isStart ? std::string("Terminal") : name;
        ids.emplace(name, node.id);
        nodes.push_back(std::move(node));
    }

    std::vector<CanvasEdge> edges;
    edges.reserve(transitions.size());
    for (const Transition& transition : transitions) {
        CanvasEdge edge;
        edge.id = randomIDs.next();
        // Neither lookup can throw: both ends were registered when the transition was read, and
        // each registered state was given an id above.
        edge.sourceNodeID = ids.at(transition.src);
        edge.targetNodeID = ids.at(transition.dst);
        edge.routing = EdgeRouting::curved;
        edge.isDashed = false;
        edge.strokeHex = 0x818CF8;
        edge.strokeWidth = 2;
        edge.startArrow = ArrowheadKind::none;
        edge.endArrow = ArrowheadKind::arrow;
        edge.label = std::string(transition.label);
        edges.push_back(std::move(edge));
    }
    // Comes last because the layout needs the final frames and the edges. Edges refer to nodes by
    // id, not by position or address, so they stay correct when the list is replaced.
    nodes = layOut(CanvasLayoutMode::hierarchicalTopDown, std::move(nodes), edges);
    return MermaidParseResult{MermaidDiagramKind::stateDiagram, std::move(nodes), std::move(edges),
                              std::move(warnings)};
}

} // namespace MermaidReaders
