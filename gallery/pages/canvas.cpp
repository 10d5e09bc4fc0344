// The infinite canvas: the templates in every theme and grid, every kind, routing and arrowhead,
// the gesture overlays, the label card and the bottom bar, and a live canvas to try by hand.

#include "gallery/VornGalleryPage.h"

#include "Slatehaven/Canvas/CanvasDrawingPass.h"
#include "Slatehaven/Canvas/CanvasInlineEditorCard.h"
#include "Slatehaven/Canvas/CanvasInteractionState.h"
#include "Slatehaven/Canvas/CanvasMinimapView.h"
#include "Slatehaven/Canvas/CanvasStatusPill.h"
#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "canvas-core/Templates/CanvasTemplates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// Fixed ids, so every run draws the same picture (the paint order breaks ties by id).
VornUUID fixedID(std::uint8_t n) {
    // Sets the UUID version (4) in byte 6 and the variant in byte 8. Only the last byte depends on
    // n, so two items given the same n share an id; whoever fills a board must hand out distinct
    // numbers.
    VornUUID id;
    id.bytes[6] = 0x40;
    id.bytes[8] = 0x80;
    id.bytes[15] = n;
    return id;
}

// Lets makeDefault build the node, then lays the exact frame over whatever frame the factory
// chose, so the caller's rectangle decides place and size. n is used twice: as the factory's last
// argument and as the source of the id.
CanvasNode shape(std::uint8_t n, CanvasNodeKind kind, CanvasRect frame, std::string title,
                 std::string subtitle = {}) {
    CanvasNode node = CanvasNode::makeDefault(kind, {frame.midX(), frame.midY()}, std::move(title), n);
    node.id = fixedID(n);
    node.frame = frame;
    node.subtitle = std::move(subtitle);
    if (kind == CanvasNodeKind::freehandPath) {
        // Both coordinates run from 0 to 1, so the stroke is given without regard to the frame's
        // size. Other kinds keep the points makeDefault gave them.
        node.points = {{0, 0.8}, {0.2, 0.2}, {0.45, 0.7}, {0.7, 0.1}, {1, 0.6}};
    }
    return node;
}

// Takes nothing from the two nodes but their ids, so they can be copied into a board after the
// edge is made, as kindsPage does.
CanvasEdge link(std::uint8_t n, const CanvasNode& from, const CanvasNode& to, EdgeRouting routing,
                ArrowheadKind start, ArrowheadKind end, std::string label = {}, bool dashed = false) {
    CanvasEdge edge =
        CanvasEdge::make(fixedID(n), from.id, to.id, AnchorSide::automatic, AnchorSide::automatic, routing,
                         dashed, 0x8BAEFF, 2, start, end, std::move(label));
    return edge;
}

// One engine drawn by the canvas's own pass, with optional gesture overlays.
class BoardPicture final : public QWidget {
public:
    // The fixed size has to be set here, before a page calls fit or fitWhole: both compute the
    // viewport from width() and height() and do not run again later.
    BoardPicture(CanvasBoard board, QSize size, CanvasTool tool = CanvasTool::select)
        : m_engine(std::move(board), 10), m_tool(tool) {
        setFixedSize(size);
    }

    // Neither this accessor, state() nor setEditing asks for a repaint. The pages change the
    // engine and the state while they are being built, before the first paint.
    CanvasDocumentEngine& engine() { return m_engine; }
    CanvasInteractionState& state() { return m_state; }
    void fit(double padding) { m_engine.fitViewport({double(width()), double(height())}, padding); }
    /// The whole board in view at any zoom: a thumbnail may need less than the canvas's least zoom.
    void fitWhole(double padding) {
        // A board without content has no rectangle to fit, so its viewport stays as it was.
        const std::optional<CanvasRect> content = m_engine.board.contentBoundingRect();
        if (!content) {
            return;
        }
        // The tighter side decides. A 220 by 150 picture with padding 12 leaves 196 by 126;
        // content of 980 by 420 gives 0.2 and 0.3, so the zoom is 0.2. Content narrower or lower
        // than one unit counts as 1, which avoids dividing by zero, and 1.35 keeps a small board
        // from being blown up.
        const double zoom = std::min({(width() - 2 * padding) / std::max(content->width, 1.0),
                                      (height() - 2 * padding) / std::max(content->height, 1.0), 1.35});
        CanvasViewport& v = m_engine.board.viewport;
        v.zoom = zoom;
        // A board point lands at point * zoom + offset, so this puts the content's centre on the
        // widget's centre. With the numbers above and content starting at x = 0, the centre is 490
        // and the offset 110 - 98 = 12, exactly the padding.
        v.offsetX = width() / 2.0 - content->midX() * zoom;
        v.offsetY = height() / 2.0 - content->midY() * zoom;
    }
    void setEditing(std::optional<VornUUID> id) { m_editing = id; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setClipRect(rect());
        // The backdrop covers the whole widget, so it has to be painted before the board.
        CanvasDrawingPass::drawBackdrop(painter, m_engine.board.theme, rect());
        CanvasDrawingPass::draw(
            painter,
            {.engine = m_engine, .editingNodeID = m_editing, .activeTool = m_tool, .state = &m_state},
            size());
    }

private:
    CanvasDocumentEngine m_engine;
    CanvasInteractionState m_state;
    CanvasTool m_tool;
    std::optional<VornUUID> m_editing;
};

// A string_view need not end in a null character, so the length is passed along with the data.
QString raw(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::unique_ptr<QWidget> templatesPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(VornGallery::heading(context.text("Templates in every theme", "Her temada şablonlar")));
    // The grid has no parent widget yet. Its pictures and notes become children of the page when
    // addLayout takes the grid in below, and the page then deletes them.
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Each theme is paired with a single grid style, so the page has three rows of looks rather
    // than all nine combinations.
    const std::pair<CanvasBoardTheme, CanvasGridStyle> looks[] = {
        {CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots},
        {CanvasBoardTheme::lightPaper, CanvasGridStyle::lines},
        {CanvasBoardTheme::blueprint, CanvasGridStyle::none},
    };
    int row = 0;
    for (const auto& [theme, grid_] : looks) {
        int column = 0;
        for (const auto& [kind, name] : VornEnumTraits<CanvasTemplateKind>::cases) {
            CanvasBoard board = CanvasTemplates::makeBoard(kind, theme, grid_, context.language);
            auto* picture = new BoardPicture(std::move(board), {220, 150});
            picture->fitWhole(12);
            // Each look takes two grid rows, the picture above and its note below: the look with
            // row 1 fills grid rows 2 and 3.
            grid->addWidget(picture, row * 2, column);
            grid->addWidget(VornGallery::note(raw(name) + QStringLiteral(" · ") + raw(rawValue(theme)) +
                                              QStringLiteral(" · ") + raw(rawValue(grid_))),
                            row * 2 + 1, column);
            ++column;
        }
        ++row;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// Nothing else refers to this constant; it does its work by being constructed with the page's id,
// size and builder function.
const VornGalleryRegistration templates{"canvas.templates", {1180, 620}, templatesPage};

std::unique_ptr<QWidget> kindsPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(VornGallery::heading(
        context.text("Every kind, routing and arrowhead", "Her tür, yönlendirme ve ok ucu")));
    CanvasBoard board;
    board.gridStyle = CanvasGridStyle::dots;
    // One counter numbers nodes and edges alike, so fixedID never repeats an id on this board. The
    // arrowhead pairs below use 36 more numbers after the kinds, and the total has to stay within
    // the 255 a std::uint8_t can hold.
    std::uint8_t n = 1;
    double x = 20;
    double y = 20;
    for (const auto& [kind, name] : VornEnumTraits<CanvasNodeKind>::cases) {
        const bool big = kind == CanvasNodeKind::frame || kind == CanvasNodeKind::wireframeWindow;
        const CanvasRect frame{x, y, big ? 260.0 : 160.0, big ? 150.0 : 96.0};
        // Every second kind gets a subtitle, so the page shows nodes with and without one: n = 1
        // has none, n = 2 has one.
        const bool withSubtitle = n % 2 == 0;
        board.nodes.push_back(shape(n, kind, frame, std::string(name), withSubtitle ? "subtitle" : ""));
        ++n;
        x += frame.width + 24;
        // The wrap is tested after x has moved on. Five shapes of 160 start at 20, 204, 388, 572
        // and 756; the next would start at 940, so it opens a new row. The step of 180 leaves 30
        // below the tallest frame, which is 150.
        if (x > 900) {
            x = 20;
            y += 180;
        }
    }
    // Three routings by four arrowheads, between pairs of dots.
    const std::pair<ArrowheadKind, ArrowheadKind> heads[] = {{ArrowheadKind::none, ArrowheadKind::arrow},
                                                             {ArrowheadKind::arrow, ArrowheadKind::diamond},
                                                             {ArrowheadKind::circle, ArrowheadKind::circle},
                                                             {ArrowheadKind::diamond, ArrowheadKind::none}};
    // y is the top of the row the next kind would have used, so 200 clears even a frame of height
    // 150 in that row.
    const double top = y + 200;
    for (int r = 0; r < 3; ++r) {
        // r is cast straight to EdgeRouting, so this relies on the routings having the values 0, 1
        // and 2. A pair spans 210 by 70 units in a cell of 250 by 90, which keeps neighbours
        // apart.
        for (int h = 0; h < 4; ++h) {
            const double left = 20 + h * 250;
            const double rowY = top + r * 90;
            CanvasNode a = shape(n++, CanvasNodeKind::ellipse, {left, rowY, 40, 40}, "");
            CanvasNode b = shape(n++, CanvasNodeKind::ellipse, {left + 170, rowY + 30, 40, 40}, "");
            // The second column carries the routing's name as its label, and the fourth is dashed;
            // the other two stay plain.
            board.edges.push_back(
                link(n++, a, b, static_cast<EdgeRouting>(r), heads[h].first, heads[h].second,
                     h == 1 ? std::string(rawValue(static_cast<EdgeRouting>(r))) : "", h == 3));
            board.nodes.push_back(a);
            board.nodes.push_back(b);
        }
    }
    auto* picture = new BoardPicture(std::move(board), {1040, 800});
    picture->fit(16);
    // Edge 2 is the first routing with a circle at both ends (r = 0, h = 2). The board was moved
    // into the picture, so the id has to be read from the engine.
    picture->engine().selectedEdgeIDs.insert(picture->engine().board.edges[2].id);
    layout->addWidget(picture);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration kinds{"canvas.kinds", {1080, 860}, kindsPage};

std::unique_ptr<QWidget> overlaysPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(VornGallery::heading(
        context.text("Selection, ports, marquee, previews and guides",
                     "Seçim, bağlantı noktaları, seçim kutusu, önizlemeler ve kılavuzlar")));
    auto* row = new QGridLayout;
    row->setSpacing(10);
    const QSize size{340, 230};

    // Each BoardPicture below takes its own copy of this board, so selecting or zooming in one
    // leaves the others alone. The ids are copied too, which is why one.nodes[0].id is valid in
    // each of them.
    CanvasBoard one;
    one.nodes = {shape(1, CanvasNodeKind::roundedRect, {60, 60, 180, 90}, "Selected", "eight handles"),
                 shape(2, CanvasNodeKind::diamond, {250, 120, 70, 70}, "")};
    auto* single = new BoardPicture(one, size);
    single->engine().selectNode(one.nodes[0].id, false);
    // BoardPicture handles no mouse input, so the hover is written into the state by hand.
    single->state().setHoveredPort(HoveredPort{one.nodes[0].id, AnchorSide::right});
    row->addWidget(single, 0, 0);
    row->addWidget(VornGallery::note(context.text("one selected: outline, handles, ports",
                                                  "tek seçim: çerçeve, tutamaçlar, noktalar")),
                   1, 0);

    auto* two = new BoardPicture(one, size);
    two->engine().selectAll();
    // The rectangle spans 40 to 330 across and 40 to 200 down, and so encloses both nodes. It is
    // only drawn; the selection comes from selectAll.
    two->state().setMarqueeRectWorld(CanvasRect{40, 40, 290, 160});
    row->addWidget(two, 0, 1);
    row->addWidget(VornGallery::note(context.text("two selected, marquee", "iki seçim, seçim kutusu")), 1, 1);

    CanvasBoard guides;
    guides.nodes = {shape(1, CanvasNodeKind::rectangle, {40, 40, 120, 70}, "Moving"),
                    shape(2, CanvasNodeKind::rectangle, {200, 130, 120, 70}, "Still")};
    auto* guided = new BoardPicture(guides, size);
    // The guides lie on the edges of "Moving": its right edge is at 40 + 120 = 160 and its bottom
    // at 40 + 70 = 110.
    guided->engine().activeSnapGuides = {SnapGuide(SnapGuideOrientation::vertical, 160, 20, 210),
                                         SnapGuide(SnapGuideOrientation::horizontal, 110, 20, 330)};
    guided->state().setHoveredNodeID(guides.nodes[1].id);
    row->addWidget(guided, 0, 2);
    row->addWidget(VornGallery::note(context.text("snap guides, hovered ports",
                                                  "hizalama kılavuzları, üzerindeki noktalar")),
                   1, 2);

    auto* previews = new BoardPicture(guides, size, CanvasTool::rectangle);
    previews->state().setPendingShapePreview(PendingShapePreview{CanvasNodeKind::cloud, {166, 6, 170, 104}});
    // The start point (160, 75) is the middle of the right side of "Moving": 40 + 120 across and
    // 40 + 70 / 2 down.
    previews->state().setPendingEdgePreview(
        PendingEdgePreview{guides.nodes[0].id, AnchorSide::right, {160, 75}, {260, 200}});
    previews->state().setLiveFreehandPoints({{30, 200}, {60, 160}, {90, 210}, {120, 170}, {150, 215}});
    // A node is hovered as in the picture before, but here the rectangle tool is active, which is
    // the case the "no ports" note is about.
    previews->state().setHoveredNodeID(guides.nodes[0].id);
    row->addWidget(previews, 2, 0);
    row->addWidget(VornGallery::note(context.text("shape, edge and stroke previews; no ports",
                                                  "şekil, kenar ve çizim önizlemeleri; nokta yok")),
                   3, 0);

    auto* editing = new BoardPicture(one, size);
    editing->setEditing(one.nodes[0].id);
    row->addWidget(editing, 2, 1);
    row->addWidget(
        VornGallery::note(context.text("label being edited: no text", "düzenlenen etiket: metin yok")), 3, 1);

    auto* far = new BoardPicture(one, size);
    // At this viewport the first node, 180 by 90 at (60, 60), shrinks to 54 by 27 at (138, 98), so
    // handles that scaled with the board would be hard to see.
    far->engine().board.viewport = CanvasViewport(120, 80, 0.3);
    far->engine().selectNode(one.nodes[0].id, false);
    row->addWidget(far, 2, 2);
    row->addWidget(VornGallery::note(context.text("zoom 0.3: overlays keep their size",
                                                  "yakınlaştırma 0,3: katmanlar boyutunu korur")),
                   3, 2);

    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration overlays{"canvas.overlays", {1100, 600}, overlaysPage};

std::unique_ptr<QWidget> barPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(VornGallery::heading(
        context.text("Label card, status pill and minimap", "Etiket kartı, durum hapı ve mini harita")));
    auto* cards = new QHBoxLayout;
    auto* empty = new CanvasInlineEditorCard;
    empty->setContent(CanvasNodeKind::cylinder, "", "", context.language);
    empty->place({220, {0, 0}});
    auto* filled = new CanvasInlineEditorCard;
    filled->setContent(CanvasNodeKind::roundedRect, "Payments API", "v2 · gRPC", context.language);
    filled->place({360, {0, 0}});
    filled->takeFocus(); // as it opens: the title selected, so typing replaces it
    for (QWidget* card : {static_cast<QWidget*>(empty), static_cast<QWidget*>(filled)}) {
        // The holder gives the card its margins, and the top alignment keeps the shorter card from
        // being stretched to the height of its neighbour.
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(10, 4, 10, 24);
        holderLayout->addWidget(card);
        cards->addWidget(holder, 0, Qt::AlignTop);
    }
    cards->addStretch(1);
    layout->addLayout(cards);

    auto* pills = new QHBoxLayout;
    auto* on = new CanvasStatusPill;
    on->setContent(0.225, 3, 2, true, context.language);
    auto* off = new CanvasStatusPill;
    off->setContent(1.5, 1, 0, false, context.language);
    pills->addWidget(on);
    pills->addWidget(off);
    pills->addStretch(1);
    layout->addLayout(pills);

    auto* maps = new QHBoxLayout;
    // The minimap is given the board's address, so the board is static and outlives the page. It
    // is built once, on the first visit, and therefore uses a fixed language: context.language
    // would stick at whatever the first visit had.
    static const CanvasBoard mapped = [] {
        CanvasBoard board =
            CanvasTemplates::makeBoard(CanvasTemplateKind::microservices, CanvasBoardTheme::deepSeaGlass,
                                       CanvasGridStyle::dots, VornLanguage::en);
        // With zoom 1 this offset puts board point (200, 100) at the top left of the view, so the
        // visible part does not start at the board's origin.
        board.viewport = CanvasViewport(-200, -100, 1);
        return board;
    }();
    static const CanvasBoard blank;
    auto* full = new CanvasMinimapView;
    full->setBoard(&mapped, {980, 640});
    auto* none = new CanvasMinimapView;
    none->setBoard(&blank, {1000, 600});
    maps->addWidget(full);
    maps->addWidget(none);
    maps->addStretch(1);
    layout->addLayout(maps);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration bar{"canvas.bar", {820, 520}, barPage};

// ---- A live canvas on a view model of its own, on memory and a temporary folder.

// Owns the view model and its ports; the canvas fills it.
class LiveCanvas final : public QWidget {
public:
    explicit LiveCanvas(const VornGalleryContext& context)
        : m_studio({CanvasTemplates::makeBoard(CanvasTemplateKind::microservices, CanvasBoardTheme::deepSeaGlass,
                                               CanvasGridStyle::dots, context.language)},
                   "Slatehaven", std::filesystem::path(m_folder.path().toStdString())) {
        m_studio.viewModel.setLanguage(context.language);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new InfiniteCanvasView(m_studio.viewModel, m_studio.scheduler, this));
    }

private:
    // Must stay declared before m_studio. Members are built in this order, so the folder exists
    // when the studio is given its path, and they are destroyed in reverse, so the folder is
    // removed after the studio is gone.
    QTemporaryDir m_folder;
    CanvasInMemoryStudioOn<VornTimerScheduler> m_studio;
};

std::unique_ptr<QWidget> livePage(const VornGalleryContext& context) {
    return std::make_unique<LiveCanvas>(context);
}

const VornGalleryRegistration live{"canvas.live", {1100, 720}, livePage};

} // namespace
