/*
 * Shows a real tool palette over a test studio and checks both directions: clicks must reach the
 * view model, and model changes must show in labels, colours, tooltips and menus. The Palette
 * fixture holds the studio and the view together, so each test starts with a fresh board and
 * history. Expected texts are spelled out in full, so rewording or reordering a menu entry means
 * updating the tests here.
 */
#include "Slatehaven/Studio/CanvasToolPaletteView.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornColor.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using StudioTest::board;

namespace {

// Handed to the view and later compared with the border of the picked tool's button.
const QColor accent(0x7C, 0xA4, 0xFF);

// The default board has two nodes and an empty history. The view is declared last, so it is
// destroyed before the studio whose view model it uses.
struct Palette {
    explicit Palette(std::vector<CanvasBoard> boards = {board("Palette", 0, 2, 1)}) {
        vm = &studio.startWith(boards);
        view = std::make_unique<CanvasToolPaletteView>(*vm, accent);
        view->show();
    }
    // Writes the zoom straight into the board, bypassing the zoom commands, and then notifies so
    // that the label catches up.
    void setZoom(double zoom) {
        vm->engine().board.viewport.zoom = zoom;
        vm->notifyChanged();
    }
    QString zoomLabel() const { return view->zoomLabel()->face().text; }

    // Creates the widget application before `studio` is built, so this member has to stay above
    // it.
    bool app = (vornTestApplication(), true);
    StudioTest::Studio studio;
    CanvasStudioViewModel* vm = nullptr;
    std::unique_ptr<CanvasToolPaletteView> view;
};

TEST(CanvasToolPaletteView, WrappingPutsTheToolsOverTheOtherControlsAndBack) {
    Palette p;
    const QSize oneRow = p.view->size();
    EXPECT_EQ(p.view->singleRowWidth(), oneRow.width());
    // Remembered so that the last check can tell that unwrapping restores the positions as well as
    // the size.
    const int toolsBottom = p.view->toolButton(CanvasTool::frame)->geometry().bottom();

    p.view->setWrapped(true);
    EXPECT_EQ(p.view->singleRowWidth(), oneRow.width());
    EXPECT_LT(p.view->width(), oneRow.width() * 2 / 3);
    EXPECT_GT(p.view->height(), oneRow.height() + 20);
    // The margins that the controls must keep from the bar's edges: 10 at the sides, 7 above and
    // below.
    const QRect inside = p.view->rect().adjusted(10, 7, -10, -7);
    const std::vector<QWidget*> controls{p.view->toolButton(CanvasTool::select), p.view->toolButton(CanvasTool::frame),
                                         p.view->undoButton(), p.view->zoomLabel(), p.view->fitButton()};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_TRUE(inside.contains(controls[i]->geometry())) << "control " << i;
    }
    // The second row must begin below the lowest pixel of the tools.
    EXPECT_GT(p.view->undoButton()->geometry().top(), p.view->toolButton(CanvasTool::frame)->geometry().bottom());
    // Each row centred in the bar.
    const auto centreOffset = [&](QWidget* first, QWidget* last) {
        // When a row is centred, the gap before the first button equals the gap after the last.
        // QRect::right() is one less than left plus width, so exact centring gives 1: in a bar 300
        // wide with buttons from 20 to 279, 20 + 279 - 300 is -1. The limit of 2 also allows for
        // rounding.
        return std::abs(first->geometry().left() + last->geometry().right() - p.view->width());
    };
    EXPECT_LE(centreOffset(p.view->toolButton(CanvasTool::select), p.view->toolButton(CanvasTool::frame)), 2);

    p.view->setWrapped(false);
    EXPECT_EQ(p.view->size(), oneRow);
    EXPECT_EQ(p.view->toolButton(CanvasTool::frame)->geometry().bottom(), toolsBottom);
}

// Clamping comes into play at both ends: 0.125 shows 15%, the lower limit, and not a rounded 13%,
// while 1e308 shows 500%. Inside the range only rounding counts, so 0.8333 gives 83%.
TEST(CanvasToolPaletteView, ThePercentageRoundsTheZoom) {
    struct Case {
        double zoom;
        const char* text;
    };
    // Out of range it shows the clamped zoom: 1e308 once showed "-9223372036854775808%".
    for (const Case& c : {Case{0.8333, "83%"}, {1.44, "144%"}, {0.15, "15%"}, {0.125, "15%"}, {1.0, "100%"},
                          {1e308, "500%"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CanvasToolPaletteView::zoomText(c.zoom), QString::fromLatin1(c.text));
    }
    Palette p;
    p.setZoom(1.44);
    EXPECT_EQ(p.zoomLabel(), QStringLiteral("144%"));
}

TEST(CanvasToolPaletteView, ZoomButtonsStopAtTheLimitsAndThePercentageResets) {
    Palette p;
    // The upper limit: one more click must leave zoom and label unchanged.
    p.setZoom(5);
    QTest::mouseClick(p.view->zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(p.vm->engine().board.viewport.zoom, 5);
    EXPECT_EQ(p.zoomLabel(), QStringLiteral("500%"));

    p.setZoom(0.15);
    QTest::mouseClick(p.view->zoomOutButton(), Qt::LeftButton);
    EXPECT_EQ(p.zoomLabel(), QStringLiteral("15%"));

    // The percentage label is itself a button that returns to 100%.
    QTest::mouseClick(p.view->zoomLabel(), Qt::LeftButton);
    EXPECT_EQ(p.zoomLabel(), QStringLiteral("100%"));
    EXPECT_FALSE(p.vm->engine().canUndo()) << "zooming records no step";
}

// Follows the node count through the history: inserting makes 2 into 3, undo returns to 2 and redo
// to 3. The buttons must enable and disable at each step without any explicit refresh.
TEST(CanvasToolPaletteView, UndoAndRedoFollowTheHistory) {
    Palette p;
    CanvasPaletteButton* undo = p.view->undoButton();
    CanvasPaletteButton* redo = p.view->redoButton();
    EXPECT_FALSE(undo->isEnabled());
    // The muted colour has to go with the disabled state, so the user can see it too.
    EXPECT_EQ(undo->face().colour, VornGlassTokens::textMuted());
    EXPECT_FALSE(redo->isEnabled());

    p.vm->insertStencil(CanvasNodeKind::rectangle, CanvasPoint{0, 0});
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->face().colour, VornGlassTokens::textPrimary());

    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(p.vm->engine().board.nodes.size(), 2u);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(p.vm->engine().board.nodes.size(), 3u);
}

TEST(CanvasToolPaletteView, AToolButtonPicksItsToolAndIsMarked) {
    Palette p;
    // The connector appears twice on purpose: clicking the tool already in use must keep it, not
    // switch it off.
    for (CanvasTool tool : {CanvasTool::connector, CanvasTool::connector, CanvasTool::frame}) {
        QTest::mouseClick(p.view->toolButton(tool), Qt::LeftButton);
        EXPECT_EQ(p.vm->activeTool(), tool);
        // rgb() ignores transparency, so only the hue of the border is compared; an unpicked
        // button has a fully transparent border instead.
        EXPECT_EQ(p.view->toolButton(tool)->face().border.rgb(), accent.rgb());
        EXPECT_EQ(p.view->toolButton(CanvasTool::select)->face().border.alpha(), 0);
    }
    EXPECT_EQ(p.view->toolButton(CanvasTool::cylinder)->toolTip(), QStringLiteral("Database (B)"));
    EXPECT_EQ(p.view->toolButton(CanvasTool::cylinder)->face().badge, QStringLiteral("B"));
}

// Entry texts of a menu, separators as "-".
QStringList entries(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

TEST(CanvasToolPaletteView, TheExportMenuAndItsTurkish) {
    Palette p;
    // Taken before the language changes, to be compared entry by entry with the Turkish list.
    const QStringList english = entries(p.view->exportMenu());
    EXPECT_EQ(english, (QStringList{"Export SVG (With Backdrop)", "Export SVG (Transparent)", "-", "Export PNG (1×)",
                                    "Export PNG (2× Retina)", "Export PNG (3× Ultra HiDPI)",
                                    "Export PNG 2× (Transparent)", "-", "Export Vector PDF", "-", "Copy Mermaid Code",
                                    "Save .slatehaven.json", "Import .slatehaven.json…"}));
    EXPECT_EQ(p.view->undoButton()->toolTip(), QStringLiteral("Undo (Ctrl+Z)"));
    EXPECT_EQ(p.view->redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));

    // The same view must follow the change; it is not rebuilt for this test.
    p.vm->setLanguage(VornLanguage::tr);
    const QStringList turkish = entries(p.view->exportMenu());
    ASSERT_EQ(turkish.size(), english.size());
    QStringList unchanged;
    for (qsizetype i = 0; i < english.size(); ++i) {
        // Collects entries that read the same in both languages, leaving out separators. Only the
        // three plain PNG entries may, so a forgotten translation shows up by name.
        if (english[i] == turkish[i] && english[i] != QStringLiteral("-")) {
            unchanged << english[i];
        }
    }
    EXPECT_EQ(unchanged, (QStringList{"Export PNG (1×)", "Export PNG (2× Retina)", "Export PNG (3× Ultra HiDPI)"}));
    EXPECT_EQ(entries(p.view->layoutMenu()), (QStringList{"Yukarıdan Aşağı Akış", "Soldan Sağa Akış",
                                                          "Radyal Zihin Haritası", "Izgara Hizala"}));
    EXPECT_EQ(p.view->fitButton()->toolTip(), QStringLiteral("Ekrana Sığdır (Ctrl+1)"));
    EXPECT_EQ(p.view->toolButton(CanvasTool::pan)->toolTip(), QStringLiteral("Kaydır (H)"));
}

TEST(CanvasToolPaletteView, ExportEntriesCallTheirOperations) {
    Palette p;
    // Indexes count separators too: with those at 2, 7 and 9, entry 5 is the 3× PNG, 8 the PDF and
    // 10 the Mermaid copy.
    const QList<QAction*> actions = p.view->exportMenu()->actions();
    actions[5]->trigger(); // PNG 3×, cancelled in the panel
    // The suggested name is built from the board's title, "Palette", with the scale added for the
    // PNG.
    EXPECT_EQ(p.studio.panels.suggested, "Palette@3x.png");
    actions[8]->trigger();
    EXPECT_EQ(p.studio.panels.suggested, "Palette.pdf");
    actions[10]->trigger();
    // Must hold before the text is dereferenced on the next line.
    ASSERT_TRUE(p.studio.clipboard.text.has_value());
    EXPECT_NE(p.studio.clipboard.text->find("flowchart"), std::string::npos);
}

// With no nodes to arrange, the command must neither report a layout in a toast nor leave an undo
// step that would do nothing.
TEST(CanvasToolPaletteView, ALayoutOnAnEmptyBoardChangesNothing) {
    Palette p({board("Empty")});
    p.view->layoutMenu()->actions()[0]->trigger();
    EXPECT_FALSE(p.vm->toastMessage().has_value());
    EXPECT_FALSE(p.vm->engine().canUndo());
}

} // namespace
