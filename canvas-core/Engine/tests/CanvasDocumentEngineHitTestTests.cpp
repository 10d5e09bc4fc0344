// Hit tests, search, frame order and viewport fitting.

#include "canvas-core/Engine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace engine_test;

namespace {

// Reduces a hit to its title so that a hit and a miss can be compared in one expression. A hit on
// an untitled node gives an empty string, which stays different from nullopt.
std::optional<std::string> hitTitle(const CanvasDocumentEngine& e, CanvasPoint p) {
    if (auto hit = e.hitTestNode(p)) {
        return hit->title;
    }
    return std::nullopt;
}

} // namespace

// The slack grows the frame on each side and includes its own border: for x from 0 to 100, 103 is
// a hit and 103.01 is not. It is a grown rectangle, not a radius: (-3, -3) hits although it lies
// about 4.24 from the corner.
TEST(CanvasDocumentEngineHitTest, NodesHaveThreeUnitsOfSlack) {
    CanvasDocumentEngine e = engine({node({0, 0, 100, 50}, 0, CanvasNodeKind::rectangle, "box")});
    struct Case {
        CanvasPoint point;
        bool hit;
    };
    for (const Case c : {Case{{103, 25}, true}, Case{{103.01, 25}, false}, Case{{-3, -3}, true},
                         Case{{50, 53.01}, false}, Case{{50, 25}, true}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(hitTitle(e, c.point).has_value(), c.hit);
    }
}

// Kind is decided before z: at (20, 20) the frame has z 10 and "low" has z 1, yet "low" is
// returned. Only where no shape lies under the point, as at (250, 100), does the frame get the
// hit.
TEST(CanvasDocumentEngineHitTest, ShapesWinOverFramesAndTheTopmostShapeWins) {
    CanvasNode frame = node({0, 0, 400, 400}, 10, CanvasNodeKind::frame, "frame"); // painted above
    CanvasNode low = node({10, 10, 100, 100}, 1, CanvasNodeKind::rectangle, "low");
    CanvasNode high = node({50, 50, 100, 100}, 2, CanvasNodeKind::rectangle, "high");
    CanvasNode tieA = node({300, 300, 50, 50}, 5, CanvasNodeKind::rectangle, "tieA");
    CanvasNode tieB = node({300, 300, 50, 50}, 5, CanvasNodeKind::freehandPath, "tieB");
    tieA.id = fixedID(2);
    tieB.id = fixedID(1);
    // The nodes are handed over out of stacking order. "high" is stored before "low" and tieA
    // before tieB, so taking the last stored match would give the wrong title at (60, 60) and
    // (320, 320).
    CanvasDocumentEngine e = engine({high, frame, low, tieA, tieB});
    EXPECT_EQ(hitTitle(e, {20, 20}), "low");
    EXPECT_EQ(hitTitle(e, {60, 60}), "high");
    EXPECT_EQ(hitTitle(e, {250, 100}), "frame");
    EXPECT_EQ(hitTitle(e, {320, 320}), "tieA"); // equal z: the larger id text is on top
    EXPECT_EQ(hitTitle(e, {900, 900}), std::nullopt);
}

TEST(CanvasDocumentEngineHitTest, RepeatedIdsNeitherCrashNorConfuseLookups) {
    CanvasNode first = node({0, 0, 10, 10}, 0, CanvasNodeKind::rectangle, "first");
    // The copy keeps the id of the first node, which is what makes the pair share one id; title
    // and frame then tell the two apart.
    CanvasNode second = first;
    second.title = "second";
    second.frame = {500, 0, 10, 10};
    CanvasNode target = node({0, 100, 10, 10}, 0, CanvasNodeKind::rectangle, "target");
    CanvasEdge down = edge(first, target); // resolves against the first node: x = 5
    CanvasDocumentEngine e = engine({first, second, target}, {down});
    EXPECT_EQ(e.node(first.id)->title, "first");
    EXPECT_TRUE(e.hitTestEdge({5, 50}, 2));
    EXPECT_FALSE(e.hitTestEdge({505, 50}, 2));
    // Point hits look at the nodes themselves and not at an id lookup, so the second carrier of
    // the id is still found where it lies.
    EXPECT_EQ(hitTitle(e, {505, 5}), "second");
    e.selectNode(first.id, false);
    // Selection is a set of ids, so one id counts as a single selection even though two nodes
    // carry it. The grips then belong to the first of them, whose top left corner is (0, 0).
    EXPECT_EQ(e.hitTestResizeHandle({0, 0}, 2)->handle, ResizeHandle::topLeft);
    EXPECT_EQ(e.resizeNode(first.id, ResizeHandle::right, first.frame, {10, 0}, 1, 1),
              (CanvasRect{0, 0, 20, 10}));
    EXPECT_EQ(e.board.nodes[1].frame, second.frame);
    e.selectAll();
    // Two ids are selected but three nodes carry them, and each carrier is copied. The delete that
    // follows removes both originals and counts 2, so the copies must have received other ids.
    EXPECT_EQ(e.duplicateSelection({1, 1}).size(), 3u);
    EXPECT_EQ(e.deleteNodes({first.id}), 2);
}

TEST(CanvasDocumentEngineHitTest, EdgesAreMeasuredAlongTheirRouting) {
    // Source and target sit so that a straight edge runs from (0, 0) to (100, 0).
    CanvasNode source = node({-20, -10, 20, 20});
    CanvasNode target = node({100, -10, 20, 20});
    struct Case {
        const char* name;
        EdgeRouting routing;
        CanvasPoint point;
        // A distance equal to the threshold still hits, so the cases come in pairs: 6 away passes
        // with 6 and fails with 5.9. Past an end, the distance is to the end point: (110, 0) is 10
        // from (100, 0), not 0 from the extended line.
        double threshold;
        bool hit;
    };
    const Case cases[] = {
        {"straight, 6 away, threshold 6", EdgeRouting::straight, {50, 6}, 6, true},
        {"straight, 6 away, threshold 5.9", EdgeRouting::straight, {50, 6}, 5.9, false},
        {"beyond the end measures to the end point", EdgeRouting::straight, {110, 0}, 10, true},
        {"beyond the end, just out", EdgeRouting::straight, {110, 0}, 9.99, false},
        {"orthogonal: the polyline is the straight run", EdgeRouting::orthogonal, {50, 3}, 3, true},
        {"curved: both handles on the axis", EdgeRouting::curved, {50, 0.5}, 1, true},
        {"curved: far off the axis", EdgeRouting::curved, {50, 40}, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasEdge e0 = edge(source, target, c.routing);
        CanvasDocumentEngine e = engine({source, target}, {e0});
        const auto hit = e.hitTestEdge(c.point, c.threshold);
        EXPECT_EQ(hit.has_value(), c.hit);
    }
}

// The ends are the middles of the top sides, (0, 0) and (100, 0). With both handles at least 32
// straight above them, the middle of a cubic curve rises three quarters of that, at least 24. That
// keeps the chord's middle (50, 0) out of reach of a threshold of 10.
TEST(CanvasDocumentEngineHitTest, CurvedEdgesFollowTheirBend) {
    // Explicit top anchors make the curve bow upwards: handles 32+ above both ends.
    CanvasNode source = node({-10, 0, 20, 20});
    CanvasNode target = node({90, 0, 20, 20});
    CanvasEdge arc = edge(source, target, EdgeRouting::curved);
    arc.sourceAnchor = AnchorSide::top;
    arc.targetAnchor = AnchorSide::top;
    CanvasDocumentEngine e = engine({source, target}, {arc});
    // The probe point comes from the same geometry that the engine resolves for this edge, so the
    // check stays valid if the handle length changes.
    const ResolvedEdgeGeometry g = CanvasDocumentEngine::resolveEdgeGeometry(arc, source, target);
    EXPECT_TRUE(e.hitTestEdge(g.midPoint, 1));
    EXPECT_FALSE(e.hitTestEdge({50, 0}, 10)); // the chord the curve does not follow
}

TEST(CanvasDocumentEngineHitTest, LaterEdgesAreOnTopAndBrokenEdgesAreSkipped) {
    CanvasNode a = node({-20, -10, 20, 20});
    CanvasNode b = node({100, -10, 20, 20});
    // This node has the same frame as b but is left off the board. An edge to it would run through
    // (50, 0) too and, being last in the list, would win if edges with a missing end were not
    // skipped.
    CanvasNode gone = node({100, -10, 20, 20});
    CanvasEdge first = edge(a, b);
    // Running the other way between the same nodes, this edge covers the same line as the first,
    // so only list order can decide which one is hit. Deleting it uncovers the first.
    CanvasEdge second = edge(b, a);
    CanvasEdge dangling = edge(a, gone);
    CanvasDocumentEngine e = engine({a, b}, {first, second, dangling});
    EXPECT_EQ(e.hitTestEdge({50, 0}, 1)->id, second.id);
    e.deleteEdges({second.id});
    EXPECT_EQ(e.hitTestEdge({50, 0}, 1)->id, first.id);
    e.deleteEdges({first.id});
    EXPECT_FALSE(e.hitTestEdge({50, 0}, 1)); // the dangling edge is never hit
}

TEST(CanvasDocumentEngineHitTest, ResizeGripsOnlyForASingleSelectedNode) {
    CanvasNode a = node({0, 0, 100, 60});
    CanvasNode b = node({200, 0, 100, 60});
    CanvasDocumentEngine e = engine({a, b});
    EXPECT_FALSE(e.hitTestResizeHandle({0, 0}, 5));
    e.selectedNodeIDs = {a.id, b.id};
    EXPECT_FALSE(e.hitTestResizeHandle({0, 0}, 5));
    // One id is selected but no node has it, so counting the ids is not enough: the id must also
    // resolve to a node.
    e.selectedNodeIDs = {VornUUID::random()};
    EXPECT_FALSE(e.hitTestResizeHandle({0, 0}, 5));
    e.selectedNodeIDs = {a.id};
    EXPECT_EQ(e.hitTestResizeHandle({0, 0}, 5), (ResizeHandleHit{a.id, ResizeHandle::topLeft}));
    // The right grip sits at the middle of its side, (100, 30). A point 3 away is inside a
    // threshold of 3, and 3.01 away is outside.
    EXPECT_EQ(e.hitTestResizeHandle({103, 30}, 3), (ResizeHandleHit{a.id, ResizeHandle::right}));
    EXPECT_FALSE(e.hitTestResizeHandle({103.01, 30}, 3));
    // Overlapping grips on a tiny node: the first in clockwise order wins.
    CanvasNode tiny = node({0, 0, 2, 2});
    CanvasDocumentEngine t = engine({tiny});
    t.selectNode(tiny.id, false);
    // Order decides here and not distance: (1, 1) is 1 from the top grip at (1, 0) but about 1.41
    // from the corner at (0, 0), and the corner still wins.
    EXPECT_EQ(t.hitTestResizeHandle({1, 1}, 5)->handle, ResizeHandle::topLeft);
}

TEST(CanvasDocumentEngineHitTest, AnchorPortsOfCandidatesOnly) {
    CanvasNode low = node({0, 0, 100, 50}, 1, CanvasNodeKind::rectangle, "low");
    CanvasNode high = node({0, 0, 100, 50}, 2, CanvasNodeKind::rectangle, "high");
    CanvasNode stroke = node({0, 0, 100, 50}, 3, CanvasNodeKind::freehandPath, "stroke");
    CanvasDocumentEngine e = engine({low, high, stroke});
    const CanvasIDSet all{low.id, high.id, stroke.id};
    // All three nodes share one frame and so the same port positions. The stroke has the highest z
    // but offers no ports, which leaves "high" with z 2 ahead of "low" with z 1.
    EXPECT_EQ(e.hitTestAnchorPort({50, 0}, all, 4), (AnchorPortHit{high.id, AnchorSide::top}));
    // The right port is at (100, 25), about 2.83 from the point. "high" has a port at the same
    // place and lies above, but it is not among the candidates and so cannot take the hit.
    EXPECT_EQ(e.hitTestAnchorPort({102, 27}, {low.id}, 4), (AnchorPortHit{low.id, AnchorSide::right}));
    // A threshold of 0 still accepts a point exactly on the port.
    EXPECT_EQ(e.hitTestAnchorPort({0, 25}, {low.id}, 0), (AnchorPortHit{low.id, AnchorSide::left}));
    EXPECT_FALSE(e.hitTestAnchorPort({50, 0}, {stroke.id}, 4));
    EXPECT_FALSE(e.hitTestAnchorPort({50, 25}, all, 4)); // the centre is no port
}

TEST(CanvasDocumentEngineSearch, MatchesTitlesSubtitlesAndMermaidIds) {
    CanvasNode auth = node({0, 0, 1, 1}, 2, CanvasNodeKind::rectangle, "User Authentication");
    CanvasNode service = node({0, 0, 1, 1}, 1, CanvasNodeKind::rectangle, "Gateway");
    service.mermaidID = "auth_svc";
    CanvasNode sub = node({0, 0, 1, 1}, 0, CanvasNodeKind::rectangle, "Cache");
    // The umlaut lies outside ASCII, so lower-casing byte by byte would leave it unchanged and the
    // query "äpfel index" would not match.
    sub.subtitle = "ÄPFEL INDEX";
    CanvasDocumentEngine e = engine({auth, service, sub});
    // The query is trimmed and matched without regard to case. "Gateway" is found through its
    // mermaidID "auth_svc" alone, and comes first although it is stored second, so the results do
    // not follow board order.
    EXPECT_EQ(titles(e.searchNodes("  Auth \n")),
              (std::vector<std::string>{"Gateway", "User Authentication"}));
    // Full Unicode lower-casing, the same under every locale (a Turkish one would make "I" dotless).
    EXPECT_EQ(titles(e.searchNodes("äpfel index")), std::vector<std::string>{"Cache"});
    // An empty query, or one that is empty after trimming, finds nothing; it does not match the
    // whole board.
    EXPECT_TRUE(e.searchNodes("").empty());
    EXPECT_TRUE(e.searchNodes(" \t\n").empty());
    EXPECT_TRUE(e.searchNodes("zebra").empty());
}

TEST(CanvasDocumentEngineFrames, FramesReadInRowsTopToBottom) {
    auto frameAt = [](double x, double y, const char* name) {
        return node({x, y, 100, 100}, 0, CanvasNodeKind::frame, name);
    };
    struct Case {
        const char* name;
        std::vector<CanvasNode> nodes;
        std::vector<std::string> order;
    };
    // Input order differs from the expected order in the multi-frame cases, so returning frames as
    // stored would fail. In the first case "c" has its top at 400, 350 below "b", and so belongs
    // to a later row.
    const Case cases[] = {
        {"rows within 120",
         {frameAt(0, 400, "c"), frameAt(300, 50, "b"), frameAt(0, 0, "a")},
         {"a", "b", "c"}},
        {"exactly 120 apart is one row", {frameAt(50, 120, "b"), frameAt(0, 0, "a")}, {"a", "b"}},
        {"other kinds are left out", {node({0, 0, 1, 1}), frameAt(0, 0, "a")}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(engine(c.nodes).orderedFrames()), c.order);
    }
    // A chain of tops 100 apart has no consistent order; every frame still comes back once.
    std::vector<CanvasNode> chain;
    // Neighbouring tops are 100 apart and share a row under the 120 rule, while tops two steps
    // apart differ by 200 and do not, so "same row" does not carry over from pair to pair. The x
    // values wrap as well, from 481 at i = 13 to 18 at i = 14. Only the count is checked.
    for (int i = 0; i < 40; ++i) {
        chain.push_back(frameAt((i * 37) % 500, i * 100.0, "f"));
    }
    EXPECT_EQ(engine(chain).orderedFrames().size(), chain.size());
}

// Zoom is the smaller ratio of available side to content side, held to its limits, and the offset
// centres the content. For 100 by 100 content, 980 - 128 = 852 and 640 - 128 = 512 give at most
// 5.12, capped at 1.35, so offsetX is 490 - 50 * 1.35 = 422.5. On the 100 by 100 canvas, 100 - 128
// is raised to 80, and 80 / 160 gives 0.5.
TEST(CanvasDocumentEngineViewport, FitExamples) {
    struct Case {
        const char* name;
        std::vector<CanvasRect> content;
        bool fitRect; // fitRect with the first rectangle instead of fitViewport
        CanvasSize canvas;
        double padding;
        CanvasViewport expected;
    };
    const Case cases[] = {
        {"empty board", {}, false, {980, 640}, 64, {490, 320, 1}},
        {"small content, capped at 1.35", {{0, 0, 100, 100}}, false, {980, 640}, 64, {422.5, 252.5, 1.35}},
        {"fitRect caps at 1.5", {{0, 0, 100, 100}}, true, {980, 640}, 64, {415, 245, 1.5}},
        {"huge content floors at 0.15",
         {{0, 0, 100000, 100000}},
         false,
         {980, 640},
         64,
         {-7010, -7180, 0.15}},
        {"available sides never below 80", {{0, 0, 160, 160}}, false, {100, 100}, 64, {10, 10, 0.5}},
        {"zero-size content shows the origin", {{30, 40, 0, 0}}, false, {980, 640}, 64, {490, 320, 1}},
        {"a line is still fitted", {{0, 0, 400, 0}}, false, {980, 640}, 64, {220, 320, 1.35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CanvasNode> nodes;
        for (const CanvasRect& r : c.content) {
            CanvasNode n = node({0, 0, 0, 0});
            // The rectangle is assigned after construction so that it reaches the engine exactly
            // as listed, the zero-sized one and the flat one included.
            n.frame = r;
            nodes.push_back(n);
        }
        CanvasDocumentEngine e = engine(nodes);
        if (c.fitRect) {
            // Cases that set fitRect must list at least one rectangle, because the first one is
            // read without a check.
            e.fitRect(c.content[0], c.canvas, c.padding);
        } else {
            e.fitViewport(c.canvas, c.padding);
        }
        EXPECT_DOUBLE_EQ(e.board.viewport.offsetX, c.expected.offsetX);
        EXPECT_DOUBLE_EQ(e.board.viewport.offsetY, c.expected.offsetY);
        EXPECT_DOUBLE_EQ(e.board.viewport.zoom, c.expected.zoom);
        // Fitting changes only the view: it adds no undo step and does not mark the board as
        // edited.
        EXPECT_EQ(e.undoCount(), 0);
        EXPECT_FALSE(wasTouched(e));
    }
}

TEST(CanvasDocumentEngineViewport, SmallCanvasesChangeNothing) {
    CanvasDocumentEngine e = engine({node({0, 0, 100, 100})});
    // A zoom of 2 lies above both caps, 1.35 and 1.5, so a fit that did run could not leave this
    // viewport unchanged by chance. One short side is enough to stop the fit, as {20, 500} and
    // {500, 20} show.
    const CanvasViewport before(7, 8, 2);
    for (const CanvasSize size : {CanvasSize{20, 500}, CanvasSize{500, 20}, CanvasSize{0, 0}}) {
        e.board.viewport = before;
        e.fitViewport(size, 64);
        EXPECT_EQ(e.board.viewport, before);
        e.fitRect({0, 0, 10, 10}, size, 64);
        EXPECT_EQ(e.board.viewport, before);
    }
}
