// From exec to the first painted window, under an Xvfb of the benchmark's own, with 1, 100 and
// 1,000 saved boards (40 nodes and 30 edges each) in scratch folders: the studio beside the plain
// Qt program of startup_baseline.cpp, which reads every board file, lists the titles and draws
// the newest board. Each program is started five times in turn; the figures are the medians. A
// window counts as painted when its centre is no longer the black of the bare root window.
#include "bench/BenchProcess.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

void saveBoards(const std::filesystem::path& dataHome, int count) {
    const CanvasBoardStore store(dataHome / "Tessarine" / "Slatehaven");
    for (int b = 0; b < count; ++b) {
        CanvasBoard board;
        board.id = VornUUID::random();
        board.title = "Board " + std::to_string(b);
        board.createdAt = VornDate{1767000000};
        board.updatedAt = VornDate{1767000000 + b};
        for (int n = 0; n < 40; ++n) {
            CanvasNode node = CanvasNode::makeDefault(CanvasNodeKind::roundedRect, {220.0 * (n % 8), 140.0 * (n / 8)},
                                                      "Step " + std::to_string(n), n);
            board.nodes.push_back(std::move(node));
        }
        for (int e = 0; e < 30; ++e) {
            board.edges.push_back(CanvasEdge::make(VornUUID::random(), board.nodes[e].id, board.nodes[e + 1].id,
                                                   AnchorSide::automatic, AnchorSide::automatic, EdgeRouting::curved,
                                                   false, 0x7CA4FF, 2, ArrowheadKind::none, ArrowheadKind::arrow, ""));
        }
        store.saveBoard(board);
    }
}

// Whether a mapped top-level window of at least 600 × 400 shows anything but black at its centre.
bool somethingPainted(xcb_connection_t* connection, xcb_window_t root) {
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &free);
    if (!tree) {
        return false;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr),
            &free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;
        }
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr), &free);
        if (!geometry || geometry->width < 600 || geometry->height < 400) {
            continue;
        }
        std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, children[i],
                                              static_cast<std::int16_t>(geometry->width / 2 - 4),
                                              static_cast<std::int16_t>(geometry->height / 2 - 4), 8, 8, ~0U),
                                nullptr),
            &free);
        if (!image) {
            continue;
        }
        const std::uint8_t* bytes = xcb_get_image_data(image.get());
        const int length = xcb_get_image_data_length(image.get());
        if (std::any_of(bytes, bytes + length, [](std::uint8_t b) { return b != 0; })) {
            return true;
        }
    }
    return false;
}

// Seconds from exec to the first painted window, or a negative number when none came in 30 s.
double timeToFirstPaint(const std::string& program, const ScratchHome& home, const XServer& server) {
    xcb_connection_t* connection = xcb_connect(server.display.c_str(), nullptr);
    for (int attempt = 0; xcb_connection_has_error(connection) != 0; ++attempt) {
        xcb_disconnect(connection);
        if (attempt == 100) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        connection = xcb_connect(server.display.c_str(), nullptr);
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn({program}, home.environment("xcb", server.display));
    double seconds = -1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (somethingPainted(connection, root)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    stop(pid);
    xcb_disconnect(connection);
    return seconds;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    if (!onPath("Xvfb")) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const int boards = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const XServer server;
        const ScratchHome home;
        saveBoards(home.root / "data", boards);
        const auto medians = pairedMedians(
            5, [&] { return timeToFirstPaint(studioBinary(), home, server); },
            [&] { return timeToFirstPaint(SLATEHAVEN_STARTUP_BASELINE, home, server); });
        if (!medians) {
            state.SkipWithError("no window was painted");
            return;
        }
        countPair(state, *medians, "studioMs", "baselineMs");
        state.counters["hostLoad"] = hostLoadAverage();
    }
}
BENCHMARK(BM_StartupToFirstPaint)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
