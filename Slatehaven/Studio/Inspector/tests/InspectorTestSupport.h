/*
 * Gives the inspector tests a shown drawer that they can drive as a user would. Constructing it
 * starts the studio with the given boards and opens the view on the resulting view model. Tests
 * change the model, call settle() and then look controls up by object name.
 */
#pragma once
// A drawer over a real view model on temporary folders, with lookups of its controls.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QApplication>
#include <QLabel>

#include <memory>

namespace InspectorTest {

struct Drawer {
    explicit Drawer(const std::vector<CanvasBoard>& boards) {
        vornTestApplication();
        vm = &studio.startWith(boards);
        view = std::make_unique<CanvasInspectorDrawerView>(*vm, QColor(0x7C, 0xA4, 0xFF));
        view->resize(CanvasInspectorDrawerView::width, 860);
        view->show();
    }

    CanvasDocumentEngine& engine() { return vm->engine(); }
    // A reference into the board's own vector: writing through it sends no notification, and
    // adding nodes can invalidate it.
    CanvasNode& node(int index) { return engine().board.nodes[static_cast<std::size_t>(index)]; }
    CanvasEdge& edge(int index) { return engine().board.edges[static_cast<std::size_t>(index)]; }

    /// Lets the deferred refresh run.
    void settle() { QApplication::processEvents(); }

    CanvasInspectorSection* section() { return view->currentSection(); }
    QString sectionName() { return section()->objectName(); }
    QString header() { return section()->findChild<QLabel*>(QStringLiteral("inspectorHeader"))->text(); }
    template <typename T> T* find(const char* name) { return view->findChild<T*>(QString::fromLatin1(name)); }
    template <typename T> QList<T*> findAll(const char* name) {
        return view->findChildren<T*>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order, so the view goes before the studio whose view model
    // it refers to.
    StudioTest::Studio studio;
    CanvasStudioViewModel* vm = nullptr;
    std::unique_ptr<CanvasInspectorDrawerView> view;
};

} // namespace InspectorTest
