/*
 * Exercises the inspector drawer's board, Mermaid and swatch widgets, mostly through a complete
 * drawer. A test changes state through the view model, the engine or a simulated click or
 * keystroke, calls settle() so that the widgets catch up, then looks widgets up by object name and
 * checks them against the view model, the board, the settings file or rendered pixels. A selection
 * made directly on the engine also needs notifyChanged() before settle(). The swatch and
 * diagnostic tests need no drawer and start the test application themselves.
 */
#include "InspectorTestSupport.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "Slatehaven/Studio/Inspector/CanvasMermaidEditorSection.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Design/VornWidgetSnapshot.h"
#include "canvas-core/Mermaid/MermaidDiagramKind.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using InspectorTest::Drawer;
using StudioTest::board;

namespace {

// Nine nodes share the word "Service", more than the six rows quick find may list. The tenth has
// no title and can be found by its subtitle, which makes it the case for the fallback title.
CanvasBoard nineMatches() {
    CanvasBoard b = board("Find", 0, 10);
    for (int i = 0; i < 9; ++i) {
        b.nodes[static_cast<std::size_t>(i)].title = "Service " + std::to_string(i);
    }
    b.nodes[9].title = "";
    b.nodes[9].kind = CanvasNodeKind::stickyNote;
    b.nodes[9].subtitle = "lonely";
    return b;
}

// The rows are looked up afresh on each call, so a test does not hold on to rows from an earlier
// query.
struct Board : Drawer {
    Board() : Drawer({nineMatches()}) { settle(); }
    void query(const std::string& text) {
        vm->setQuickSearchQuery(text);
        settle();
    }
    QList<QAbstractButton*> rows() { return view->findChildren<QAbstractButton*>("resultRow"); }
    bool noMatchShown() { return view->findChild<QLabel*>("noMatches") != nullptr; }
};

TEST(CanvasBoardProperties, QuickFindListsAtMostSixRowsAndNothingForABlankQuery) {
    Board d;
    // Three blanks count as no query: neither rows nor the no-match label appear, unlike "zzz"
    // below, which brings up the label.
    d.query("   ");
    EXPECT_TRUE(d.rows().isEmpty());
    EXPECT_FALSE(d.noMatchShown());
    d.query("Service");
    EXPECT_EQ(d.rows().size(), 6);
    d.query("zzz");
    EXPECT_TRUE(d.rows().isEmpty());
    EXPECT_TRUE(d.noMatchShown());
    // The field writes the query as it is typed.
    auto* field = d.find<QLineEdit>("searchField");
    EXPECT_EQ(field->text(), "zzz");
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, "Ser");
    EXPECT_EQ(d.vm->quickSearchQuery(), "Ser");
}

TEST(CanvasBoardProperties, AnUntitledMatchShowsItsKindsDefaultTitleAndARowClickSelectsIt) {
    Board d;
    const std::string fallback(defaultTitle(CanvasNodeKind::stickyNote));
    d.query("lonely");
    ASSERT_FALSE(d.rows().isEmpty());
    EXPECT_EQ(d.rows().front()->text().toStdString(), fallback);
    d.rows().front()->click();
    d.settle();
    EXPECT_TRUE(d.engine().selectedNodeIDs.contains(d.node(9).id));
    EXPECT_EQ(d.sectionName(), "nodeInspector");
    // The click swaps the board section for the node section, yet the query survives the swap.
    EXPECT_EQ(d.vm->quickSearchQuery(), "lonely");
}

TEST(CanvasBoardProperties, SnapWritesTheSettingsFileAndGridChangesTheActiveBoardOnly) {
    Board d;
    d.find<QAbstractButton>("snapSwitch")->click();
    EXPECT_FALSE(d.vm->settings().snapEnabled);
    std::ifstream settings(d.studio.base() / "settings.json");
    const std::string json((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    const auto key = json.find("\"snapEnabled\"");
    ASSERT_NE(key, std::string::npos) << json;
    // The quoted key is 13 characters long, so the search starts just behind it. In
    // `"snapEnabled": false` with the key at 0, both sides give 15; a "false" that belonged to a
    // later key would give a different position.
    EXPECT_EQ(json.find_first_not_of(" :", key + 13), json.find("false", key)) << json;

    d.vm->createBlankBoard(std::string("Other"));
    d.settle();
    const CanvasGridStyle otherBefore = d.engine().board.gridStyle;
    const VornUUID other = d.engine().board.id;
    auto* grid = d.find<CanvasSegmentedPicker>("gridPicker");
    // Picks a segment other than the current one, so that the click has to change something: index
    // 2 goes to 0, anything else to 2.
    const int target = inspectorEnumIndex(otherBefore) == 2 ? 0 : 2;
    grid->segment(target)->click();
    EXPECT_EQ(d.engine().board.gridStyle, inspectorEnumCase<CanvasGridStyle>(target));
    for (const CanvasBoard& b : d.vm->boards()) {
        if (b.id != other) {
            // The fixture is built anew as the reference, since the other board should still have
            // the grid style it started with.
            EXPECT_EQ(b.gridStyle, nineMatches().gridStyle);
        }
    }
}

TEST(CanvasMermaidSection, KindPickerTypingAndTheErSample) {
    Drawer d({board("Mermaid", 0, 2, 1)});
    d.vm->setInspectorTab(CanvasInspectorTab::mermaid);
    d.settle();
    EXPECT_TRUE(d.find<QLabel>("mermaidDiagnostics")->isHidden());
    const CanvasBoard before = d.engine().board;
    const std::string draft = d.vm->mermaidDraft();
    auto* kinds = d.find<QComboBox>("mermaidKindPicker");
    // Emits the signal a user's choice would send. Only the preferred kind may change; the draft
    // and the board stay as they were.
    emit kinds->activated(inspectorEnumIndex(MermaidDiagramKind::mindmap));
    EXPECT_EQ(d.vm->mermaidPreferredKind(), MermaidDiagramKind::mindmap);
    EXPECT_EQ(d.vm->mermaidDraft(), draft);
    EXPECT_EQ(d.engine().board, before);

    // Typing writes the draft only: no board file, however long the wait.
    const int writes = d.studio.store.writesOf(before.id);
    auto* editor = d.find<QPlainTextEdit>("mermaidText");
    editor->setFocus();
    QTest::keyClicks(editor, "x");
    d.studio.scheduler.advance(5.0);
    // Only the length is compared, so the result does not depend on where the cursor stood when
    // the key was typed.
    EXPECT_EQ(d.vm->mermaidDraft().size(), draft.size() + 1);
    EXPECT_EQ(d.studio.store.writesOf(before.id), writes);
    editor->clearFocus();

    d.vm->loadMermaidSample(MermaidDiagramKind::erDiagram);
    d.settle();
    EXPECT_EQ(editor->toPlainText().toStdString(), d.vm->mermaidDraft());
    // The sample has loaded into the editor only; this click is what turns it into nodes and
    // edges. The diagnostics label, hidden at the start, is visible afterwards.
    d.find<QAbstractButton>("applyMermaid")->click();
    d.settle();
    EXPECT_EQ(d.engine().board.nodes.size(), 3u);
    EXPECT_EQ(d.engine().board.edges.size(), 2u);
    EXPECT_FALSE(d.find<QLabel>("mermaidDiagnostics")->isHidden());
}

// With the editor focused, a draft it did not type shows at once and the next keystroke edits it,
// not the old text; the undo of an apply and a language switch keep the draft, and so the text.
TEST(CanvasMermaidSection, TheFocusedEditorTakesEveryDraftItDidNotType) {
    struct Case {
        const char* way;
        std::function<void(Drawer&, const CanvasBoard& other)> change;
    };
    const Case cases[] = {
        {"board switch", [](Drawer& d, const CanvasBoard& other) { d.vm->selectBoard(other.id); }},
        {"sample loaded", [](Drawer& d, const CanvasBoard&) { d.vm->loadMermaidSample(MermaidDiagramKind::mindmap); }},
        {"sync from canvas", [](Drawer& d, const CanvasBoard&) { d.vm->syncMermaidFromCanvas(); }},
        {"board from the clipboard",
         [](Drawer& d, const CanvasBoard&) {
             d.studio.clipboard.text = "flowchart LR\n    P --> Q";
             d.vm->createBoardFromClipboardMermaid();
         }},
        {"undo of an apply",
         [](Drawer& d, const CanvasBoard&) {
             // No settle between the two steps: the editor sees the apply and its undo together.
             d.find<QAbstractButton>("applyMermaid")->click();
             d.vm->undo();
         }},
        {"language switch", [](Drawer& d, const CanvasBoard&) { d.vm->setLanguage(VornLanguage::tr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        const CanvasBoard other = board("Other", 0, 2, 1, "flowchart TD\n    Other --> Side");
        // A new drawer for each case, so no change carries over. The two boards have different
        // drafts, so a switch that left the old text in place would be noticed.
        Drawer d({board("Typed", 10, 2, 1, "flowchart TD\n    Typed --> Here"), other});
        d.vm->setInspectorTab(CanvasInspectorTab::mermaid);
        d.settle();
        // Looks the editor up on each call, so it does not rely on the same widget living through
        // the change under test.
        const auto type = [&d](const char* keys) {
            auto* editor = d.find<QPlainTextEdit>("mermaidText");
            editor->setFocus();
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, keys);
            d.settle();
        };
        type(" --> There");
        ASSERT_EQ(d.vm->mermaidDraft(), "flowchart TD\n    Typed --> Here --> There");
        // The case only means something if the editor holds the focus and typed text when the
        // change arrives.
        ASSERT_TRUE(d.find<QPlainTextEdit>("mermaidText")->hasFocus());

        c.change(d, other);
        d.settle();
        const std::string draft = d.vm->mermaidDraft();
        EXPECT_EQ(d.find<QPlainTextEdit>("mermaidText")->toPlainText().toStdString(), draft);
        // Had the view model changed but the editor kept its old text, this keystroke would send
        // the old text back as the draft and the new one would be lost.
        type(" --> Z");
        EXPECT_EQ(d.vm->mermaidDraft(), draft + " --> Z");
    }
}

TEST(CanvasMermaidSection, TheSampleMenuOpensLeftwardsInsideTheWindow) {
    Drawer d({board("Mermaid", 0, 2, 1)});
    d.vm->setInspectorTab(CanvasInspectorTab::mermaid);
    d.settle();
    d.view->move(200, 20);
    d.settle();
    auto* button = d.find<QToolButton>("sampleMenu");
    QMenu* menu = button->menu();
    QRect opened;
    // showMenu() does not return until the menu closes. The timer, queued beforehand, fires inside
    // the menu's own event loop, notes the geometry and closes it; if it never ran, `opened` would
    // stay invalid.
    QTimer::singleShot(0, menu, [&] {
        opened = menu->geometry();
        menu->close();
    });
    button->showMenu();
    ASSERT_TRUE(opened.isValid());
    const QRect window = d.view->frameGeometry();
    // Mapped to global coordinates, because the menu is a window of its own and reports its
    // geometry on the screen.
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(window.contains(opened)) << opened.x() << " " << opened.width() << " in " << window.x() << " "
                                         << window.width();
    EXPECT_EQ(opened.right(), anchor.right());
    EXPECT_GT(opened.top(), anchor.top());
}

TEST(CanvasMermaidSection, ALongDiagnosticIsCutAfterTwoLines) {
    vornTestApplication();
    const QString longText = QString("Line 3: unexpected token near the arrow, expected a node name ").repeated(6);
    const QString shown = CanvasMermaidEditorSection::elidedDiagnostic(longText, 240);
    EXPECT_LT(shown.size(), longText.size());
    QTextLayout layout(shown, vornFont(10.5));
    layout.beginLayout();
    int lines = 0;
    // Lays the cut text out again at the same font and width to count its lines. createLine()
    // returns an invalid line once the text is used up, and each line needs its width set before
    // the next can start in the right place.
    while (layout.createLine().isValid()) {
        layout.lineAt(lines).setLineWidth(240);
        ++lines;
    }
    layout.endLayout();
    EXPECT_LE(lines, 2);
    EXPECT_EQ(CanvasMermaidEditorSection::elidedDiagnostic("short", 240), "short");
}

TEST(CanvasSwatchButton, RingAndColourProbes) {
    vornTestApplication();
    constexpr QRgb white = qRgb(255, 255, 255);
    constexpr QRgb ink = qRgb(0x1E, 0x29, 0x3B);
    constexpr QRgb red = qRgb(255, 0, 0);
    constexpr QRgb yellow = qRgb(0xFE, 0xF0, 0x8A);
    // A 1-pixel ring at 24 % over the body.
    const auto faint = [](QRgb body, QRgb ring) {
        // White under ink at 24 % gives 255 + (30 - 255) * 0.24 = 201 for red, and (201, 204, 208)
        // in all.
        const auto mix = [](int b, int r) { return int(std::lround(b + (r - b) * 0.24)); };
        return qRgb(mix(qRed(body), qRed(ring)), mix(qGreen(body), qGreen(ring)), mix(qBlue(body), qBlue(ring)));
    };
    struct Case {
        std::uint32_t hex;
        bool selected;
        QRgb body;
        std::vector<QRgb> edgeRows; // from the top edge down; the next row is the body again
    };
    // A selected light chip needs a third, ink row, because two white rows would not show on
    // white; on red the two white rows are enough. In 0x1FF0000 the bit above the low 24 must not
    // reach the body colour, which stays plain red.
    const Case cases[] = {
        {0xFFFFFF, false, white, {faint(white, ink)}},
        {0xFFFFFF, true, white, {white, white, ink}},
        {0xFEF08A, true, yellow, {white, white, ink}},
        {0x1FF0000, false, red, {faint(red, white)}},
        {0x1FF0000, true, red, {white, white}},
    };
    // Blended and ring pixels may be off by 2 per channel; the body is compared exactly.
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
               std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    for (const Case& c : cases) {
        CanvasSwatchButton swatch(c.hex, c.selected);
        const QImage image = vornSnapshot(swatch, {40, 22});
        const std::string label = QString::number(c.hex, 16).toStdString() + (c.selected ? " selected" : "");
        EXPECT_EQ(image.pixel(20, 11) & 0xFFFFFF, c.body & 0xFFFFFF) << label;
        bool shows = false;
        for (std::size_t row = 0; row < c.edgeRows.size(); ++row) {
            const QRgb seen = image.pixel(20, int(row));
            EXPECT_TRUE(near(seen, c.edgeRows[row])) << label << " row " << row << ": " << std::hex << seen;
            // One edge row that differs from the body is enough. For the selected white chip rows
            // 0 and 1 match the body, and the ink in row 2 is what counts.
            shows = shows || !near(seen, c.body);
        }
        EXPECT_TRUE(shows) << label << ": the ring does not show on its chip";
        // The first row past the ring is body again, which pins the ring's thickness: row 3 for
        // three edge rows.
        EXPECT_EQ(image.pixel(20, int(c.edgeRows.size())) & 0xFFFFFF, c.body & 0xFFFFFF) << label;
    }
}

TEST(CanvasInspectorDrawer, TurkishTexts) {
    Drawer d({board("Türkçe", 0, 2, 1)});
    d.vm->setLanguage(VornLanguage::tr);
    d.settle();
    EXPECT_EQ(d.find<QAbstractButton>("styleTab")->text(), "Denetçi");
    EXPECT_EQ(d.header(), "Pano Özellikleri");
    d.engine().selectEdge(d.edge(0).id, false);
    d.vm->notifyChanged();
    d.settle();
    EXPECT_EQ(d.header(), "Bağlantı Stili");
    d.engine().selectNode(d.node(0).id, false);
    d.vm->notifyChanged();
    d.settle();
    QStringList captions;
    // The caption is searched for among the texts of all labels in the section, and the whole list
    // is printed if it is missing.
    for (QLabel* label : d.section()->findChildren<QLabel*>()) {
        captions << label->text();
    }
    EXPECT_TRUE(captions.contains("METİN VE ŞEKİL")) << captions.join("|").toStdString();
    d.vm->setInspectorTab(CanvasInspectorTab::mermaid);
    d.settle();
    EXPECT_EQ(d.find<QAbstractButton>("applyMermaid")->text(), "Tuvale Uygula");
}

TEST(CanvasInspectorDrawer, TurkishSegmentLabelsFitTheirSegments) {
    Drawer d({board("Türkçe", 0, 2, 1)});
    d.vm->setLanguage(VornLanguage::tr);
    d.settle();
    const auto checkFits = [&](const char* where) {
        QApplication::processEvents();
        const auto pickers = d.section()->findChildren<CanvasSegmentedPicker*>();
        ASSERT_EQ(pickers.size(), 1) << where;
        for (auto* button : pickers.front()->findChildren<VornGlassButton*>()) {
            const double advance = QFontMetricsF(button->labelFont()).horizontalAdvance(button->text());
            EXPECT_LE(advance, button->labelWidthFor(button->width())) << where << ": " << button->text().toStdString();
            // Keeps a label from passing by shrinking: it has to fit at no less than the 10.5
            // font.
            EXPECT_GE(button->labelFont().pointSizeF(), vornFont(10.5).pointSizeF()) << where;
        }
    };
    checkFits("grid style");
    d.engine().selectEdge(d.edge(0).id, false);
    d.vm->notifyChanged();
    d.settle();
    checkFits("routing");

    // Quick-find results in a short drawer bring a scroll bar, which narrows the section.
    d.engine().clearSelection();
    d.vm->setQuickSearchQuery("e");
    d.view->resize(CanvasInspectorDrawerView::width, 420);
    for (int round = 0; round < 3; ++round) {
        d.settle(); // the section, its rows, then the scroll bar's layout
    }
    // Without a visible scroll bar the section would keep its full width and the last check would
    // only repeat the first.
    ASSERT_TRUE(d.view->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    checkFits("grid style beside a scroll bar");
}

// Quick-find results and layout buttons start at the leading edge with the symbol in the accent.
TEST(CanvasBoardProperties, RowsStartAtTheLeadingEdgeWithTheSymbolInTheAccent) {
    Board d;
    d.query("Service");
    d.settle(); // the new rows' layout
    QList<QAbstractButton*> buttons = d.rows();
    buttons += d.view->findChildren<QAbstractButton*>("layoutButton");
    // Six quick-find rows and four layout buttons, all held to the same alignment.
    ASSERT_EQ(buttons.size(), 6 + 4);
    for (QAbstractButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        auto* row = qobject_cast<CanvasLeadingGlassButton*>(button);
        ASSERT_NE(row, nullptr);
        EXPECT_LE(row->symbolRect().left(), 12);
        EXPECT_LE(row->titleRect().left(), row->symbolRect().right() + 8.5);
        // The accent shows at the leading end only; the title in the text colour follows it.
        const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Counts pixel columns, not pixels: the break leaves a column at its first accent pixel.
        // White text has equal red and blue, so it fails the difference of 60.
        const auto accentColumns = [&](int from, int to) {
            int count = 0;
            for (int x = from; x < to; ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    const QColor seen = image.pixelColor(x, y);
                    // The accent, whole or blended with the dark glass; neither the glass nor white text.
                    if (seen.blue() >= 150 && seen.blue() - seen.red() >= 60 && seen.green() >= 90) {
                        ++count;
                        break;
                    }
                }
            }
            return count;
        };
        const int width = image.width();
        // The symbol must show in the first 30 columns and no accent from column 40 on; the ten
        // between are left unchecked.
        EXPECT_GT(accentColumns(0, 30), 3);
        EXPECT_EQ(accentColumns(40, width), 0);
    }
    // Right to left, mirrored.
    QAbstractButton* first = d.rows().front();
    // The rectangles are read straight after the switch, with no settle, so they have to follow
    // the layout direction at once.
    first->setLayoutDirection(Qt::RightToLeft);
    auto* mirrored = qobject_cast<CanvasLeadingGlassButton*>(first);
    EXPECT_GE(mirrored->symbolRect().right(), first->width() - 12);
    EXPECT_LT(mirrored->titleRect().right(), mirrored->symbolRect().left());
}

} // namespace
