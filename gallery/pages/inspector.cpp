// The inspector drawer in each of its sections and states, on a view model of its own.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "VornKit/Design/VornColor.h"
#include "gallery/pages/StudioGalleryPage.h"

#include <functional>
#include <memory>

namespace {

using Setup = StudioGalleryPage::Setup;

// Wraps a setup in a builder that the registrations below keep. Each call of the builder makes a
// new StudioGalleryPage with an empty board list, the setup and a factory that puts the drawer on
// the page's view model, so no page shares state with another.
VornGalleryBuilder page(Setup setup) {
    // The lambda is not mutable, so its captured setup is const and stays whole after a call; the
    // same builder can therefore be run again.
    return [setup = std::move(setup)](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        return std::make_unique<StudioGalleryPage>(
            context, std::vector<CanvasBoard>{}, setup, [](CanvasStudioViewModel& vm, QWidget* parent) -> QWidget* {
                return new CanvasInspectorDrawerView(vm, accentColor(VornProductPalette::deepIndigo), parent);
            });
    };
}

// Selects the first nodes in board order. A board with fewer nodes than count gives a smaller
// selection without complaint, and a count of zero selects nothing but still notifies.
void selectNodes(CanvasStudioViewModel& vm, int count) {
    CanvasDocumentEngine& engine = vm.engine();
    for (int i = 0; i < count && i < static_cast<int>(engine.board.nodes.size()); ++i) {
        // The flag is false for the first node and true for the later ones: a count of 3 passes
        // false, true, true.
        engine.selectNode(engine.board.nodes[static_cast<std::size_t>(i)].id, i > 0);
    }
    // The selection was made on the engine directly, so the view model is told once, after the
    // last node.
    vm.notifyChanged();
}

const QSize drawerSize{288, 860};

const VornGalleryRegistration board{"inspector.board", drawerSize, page([](CanvasStudioViewModel&) {})};
const VornGalleryRegistration boardFind{"inspector.board-find", drawerSize,
                                        page([](CanvasStudioViewModel& vm) { vm.setQuickSearchQuery("e"); })};
// Short enough for a scroll bar beside the results, which narrows the grid-style segments.
const VornGalleryRegistration boardFindShort{"inspector.board-find-short", QSize(drawerSize.width(), 560),
                                             page([](CanvasStudioViewModel& vm) { vm.setQuickSearchQuery("e"); })};
const VornGalleryRegistration boardNoMatch{"inspector.board-nomatch", drawerSize,
                                           page([](CanvasStudioViewModel& vm) { vm.setQuickSearchQuery("zzzz"); })};
// The node is selected first because the opacity change goes to whatever is selected at that
// moment.
const VornGalleryRegistration node{"inspector.node", drawerSize, page([](CanvasStudioViewModel& vm) {
                                       selectNodes(vm, 1);
                                       vm.updateSelectedNodes([](CanvasNode& n) { n.opacity = 0.5; });
                                   })};
// The kind is changed on the front node, the same one selectNodes(vm, 1) picks, and before that
// call so its notification covers both changes. The board must have at least one node.
const VornGalleryRegistration freehand{"inspector.node-freehand", drawerSize, page([](CanvasStudioViewModel& vm) {
                                           vm.engine().board.nodes.front().kind = CanvasNodeKind::freehandPath;
                                           selectNodes(vm, 1);
                                       })};
const VornGalleryRegistration two{"inspector.node-two", drawerSize,
                                  page([](CanvasStudioViewModel& vm) { selectNodes(vm, 2); })};
// Needs three nodes on the board; with fewer, selectNodes would quietly show a smaller selection
// under this name.
const VornGalleryRegistration three{"inspector.node-three", drawerSize,
                                    page([](CanvasStudioViewModel& vm) { selectNodes(vm, 3); })};
// Needs at least one edge on the board. As with nodes, the selection has to come before the update
// that acts on it.
const VornGalleryRegistration edge{"inspector.edge", drawerSize, page([](CanvasStudioViewModel& vm) {
                                       vm.engine().selectEdge(vm.engine().board.edges.front().id, false);
                                       vm.updateSelectedEdges([](CanvasEdge& e) {
                                           e.label = "HTTPS";
                                           e.isDashed = true;
                                           e.routing = EdgeRouting::orthogonal;
                                       });
                                   })};
const VornGalleryRegistration mermaid{"inspector.mermaid", drawerSize, page([](CanvasStudioViewModel& vm) {
                                          vm.setInspectorTab(CanvasInspectorTab::mermaid);
                                          vm.loadMermaidSample(MermaidDiagramKind::erDiagram);
                                      })};
// The sample is loaded before it is applied, since applying works on the loaded text.
const VornGalleryRegistration mermaidDiagnostics{"inspector.mermaid-diagnostics", drawerSize,
                                                 page([](CanvasStudioViewModel& vm) {
                                                     vm.setInspectorTab(CanvasInspectorTab::mermaid);
                                                     vm.loadMermaidSample(MermaidDiagramKind::flowchartTD);
                                                     vm.applyMermaidToCanvas();
                                                 })};

} // namespace
