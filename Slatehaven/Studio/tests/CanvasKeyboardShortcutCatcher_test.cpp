/*
 * Drives the catcher with simulated key presses and checks which ones it consumes and which it
 * lets through. A KeyWindow supplies a real window, a focusable pane, a text field and competing
 * shortcuts. Tests set up tool and selection through the view model and engine, send keys, then
 * read the same state back. A key that passes is recognised by unchanged state, by a shortcut
 * counter or by the text that arrived in the field.
 */
#include "Slatehaven/Studio/CanvasKeyboardShortcutCatcher.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using StudioTest::board;

namespace {

// A window with a focusable pane, a text field and two window-wide shortcuts, over a board of
// three boxes and a frame.
struct KeyWindow {
    // Nodes 0 to 2 are the boxes and node 3 is the frame, which the slide show test needs. The
    // layout gives the pane and the field to the window, so the raw pointers stay valid as long as
    // it lives.
    KeyWindow() {
        CanvasBoard b = board("Keys", 0, 3, 1);
        b.nodes.push_back(StudioTest::node("Slide", {-100, -100, 800, 400}, CanvasNodeKind::frame));
        vm = &studio.startWith({b});
        auto* layout = new QVBoxLayout(&window);
        pane = new QWidget;
        pane->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit;
        layout->addWidget(pane);
        layout->addWidget(field);
        catcher = std::make_unique<CanvasKeyboardShortcutCatcher>(*vm, &window);
        for (auto [keys, count] : {std::pair{"Ctrl+R", &ctrlR}, {"Esc", &escapeShortcut}}) {
            auto* action = new QAction(&window);
            action->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            // Application-wide shortcuts compete with the catcher for the same key press; the
            // counters show who got it.
            action->setShortcutContext(Qt::ApplicationShortcut);
            QObject::connect(action, &QAction::triggered, [count] { ++*count; });
            window.addAction(action);
        }
        window.show();
        window.activateWindow();
        pane->setFocus();
        // Activation and focus arrive as events, so they are processed before a test sends its
        // first key.
        QApplication::processEvents();
    }

    CanvasDocumentEngine& engine() { return vm->engine(); }
    // Replaces the selection with the nodes at these indexes. The engine is changed directly, so
    // the view model has to be told afterwards.
    void select(std::initializer_list<int> indexes) {
        engine().clearSelection();
        for (int i : indexes) {
            engine().selectNode(engine().board.nodes[static_cast<std::size_t>(i)].id, true);
        }
        vm->notifyChanged();
    }
    // Sends to the pane unless a target is given, so text field tests must name the field.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr) {
        QTest::keyClick(target != nullptr ? target : pane, key, modifiers);
    }
    void letter(char c, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(pane, c, modifiers); }

    // Members are initialised in declaration order, so this line must stay above `studio`.
    bool app = (vornTestApplication(), true); // before the studio, which would make a GUI-only app
    StudioTest::Studio studio;
    CanvasStudioViewModel* vm = nullptr;
    QWidget window;
    QWidget* pane = nullptr;
    QLineEdit* field = nullptr;
    // Declared after the window and the studio, so the catcher is destroyed before both.
    std::unique_ptr<CanvasKeyboardShortcutCatcher> catcher;
    int ctrlR = 0;
    int escapeShortcut = 0;
};

TEST(CanvasKeyboardShortcutCatcher, LettersPickToolsOnlyWithoutModifiers) {
    struct Case {
        const char* name;
        char letter;
        Qt::KeyboardModifiers modifiers;
        CanvasTool expected;
    };
    const Case cases[] = {
        {"lower-case v", 'v', Qt::NoModifier, CanvasTool::select},
        {"upper-case V", 'V', Qt::NoModifier, CanvasTool::select},
        {"l", 'l', Qt::NoModifier, CanvasTool::connector},
        {"f", 'f', Qt::NoModifier, CanvasTool::frame},
        {"Shift+V passes", 'V', Qt::ShiftModifier, CanvasTool::rectangle},
        {"Alt+D passes", 'd', Qt::AltModifier, CanvasTool::rectangle},
        {"x is no tool", 'x', Qt::NoModifier, CanvasTool::rectangle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyWindow w;
        // The rectangle tool is the neutral start: a letter that picks a tool moves away from it,
        // and one that passes leaves it.
        w.vm->setActiveTool(CanvasTool::rectangle);
        w.letter(c.letter, c.modifiers);
        EXPECT_EQ(w.vm->activeTool(), c.expected);
    }
}

TEST(CanvasKeyboardShortcutCatcher, ControlLettersReachTheMenus) {
    KeyWindow w;
    w.letter('r', Qt::ControlModifier);
    EXPECT_EQ(w.ctrlR, 1);
    // The tool is still the initial one, so the letter was not taken as a tool key as well.
    EXPECT_EQ(w.vm->activeTool(), CanvasTool::select);
}

TEST(CanvasKeyboardShortcutCatcher, DeleteKeysRemoveASelectionAndPassWithoutOne) {
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // A fresh window for each key, because the first press already changes the board.
        KeyWindow w;
        w.select({0});
        w.key(key, Qt::ShiftModifier); // Shift does not block deleting
        // The board starts with four nodes; deleting the selected one leaves three.
        EXPECT_EQ(w.engine().board.nodes.size(), 3u);
        EXPECT_TRUE(w.engine().board.edges.empty()) << "edges touching the node go with it";
        EXPECT_TRUE(w.vm->engine().canUndo());

        // The deletion left nothing selected, so this press must not remove another node.
        w.key(key);
        EXPECT_EQ(w.engine().board.nodes.size(), 3u) << "nothing selected: nothing deleted";
    }
}

TEST(CanvasKeyboardShortcutCatcher, EscapeResetsToolAndSelectionButKeepsTheSlideShow) {
    KeyWindow w;
    // Needs a frame on the board; the only one has index 0, which is the value checked after
    // Escape.
    w.vm->startFramePresentation();
    ASSERT_TRUE(w.vm->activePresentationFrameIndex().has_value());
    w.vm->setActiveTool(CanvasTool::ellipse);
    w.select({0, 1});

    w.key(Qt::Key_Escape);
    EXPECT_EQ(w.vm->activeTool(), CanvasTool::select);
    EXPECT_TRUE(w.engine().selectedNodeIDs.empty());
    EXPECT_EQ(w.vm->activePresentationFrameIndex(), std::optional<int>(0));
    EXPECT_EQ(w.escapeShortcut, 0) << "the catcher takes Escape before a shortcut bound to it";
}

TEST(CanvasKeyboardShortcutCatcher, ReturnEditsTheOneSelectedNode) {
    KeyWindow w;
    w.select({0, 1});
    w.key(Qt::Key_Return);
    EXPECT_FALSE(w.vm->editingNodeID().has_value()) << "two selected: Return passes";

    w.select({1});
    w.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(w.vm->editingNodeID().has_value()) << "keypad Enter is not Return";

    w.key(Qt::Key_Return);
    EXPECT_EQ(w.vm->editingNodeID(), w.engine().board.nodes[1].id);

    // While the label is edited every key passes, Escape included.
    w.vm->setActiveTool(CanvasTool::ellipse);
    // Had either key been handled, the tool would be select: Escape resets to it and v picks it.
    // The ellipse tool still being active proves that both passed.
    w.key(Qt::Key_Escape);
    w.letter('v');
    EXPECT_EQ(w.vm->activeTool(), CanvasTool::ellipse);
}

// A node is selected and a non-default tool is active, so any key the catcher took by mistake
// would show up in the tool, the selection, the node count or the label editing.
TEST(CanvasKeyboardShortcutCatcher, EveryKeyReachesAFocusedTextField) {
    KeyWindow w;
    w.select({0});
    w.vm->setActiveTool(CanvasTool::ellipse);
    w.field->setText(QStringLiteral("Roadmap"));
    w.field->setFocus();
    QApplication::processEvents();

    // The cursor stands at the end: "Roadmap" becomes "Roadmapvl", Backspace leaves "Roadmapv",
    // and Home with Delete removes the R, giving "oadmapv".
    QTest::keyClicks(w.field, QStringLiteral("vl"));
    w.key(Qt::Key_Backspace, Qt::NoModifier, w.field);
    w.key(Qt::Key_Home, Qt::NoModifier, w.field);
    w.key(Qt::Key_Delete, Qt::NoModifier, w.field);
    w.key(Qt::Key_Return, Qt::NoModifier, w.field);
    w.key(Qt::Key_Escape, Qt::NoModifier, w.field);

    EXPECT_EQ(w.field->text(), QStringLiteral("oadmapv"));
    EXPECT_EQ(w.vm->activeTool(), CanvasTool::ellipse);
    EXPECT_EQ(w.engine().selectedNodeIDs.size(), 1u);
    EXPECT_EQ(w.engine().board.nodes.size(), 4u);
    EXPECT_FALSE(w.vm->editingNodeID().has_value());
}

TEST(CanvasKeyboardShortcutCatcher, KeysOfOtherWindowsPass) {
    KeyWindow w;
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    QApplication::processEvents();
    QTest::keyClick(&other, 'l');
    // In the catcher's own window l would pick the connector; here the tool must stay as it was.
    EXPECT_EQ(w.vm->activeTool(), CanvasTool::select);
}

} // namespace
