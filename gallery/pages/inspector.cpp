// The inspector drawer in each of its sections and states, on a view model of its own.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/ViewModel/CanvasStudioInertPorts.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "canvas-core/Templates/CanvasTemplates.h"
#include "gallery/VornGalleryPage.h"

#include <QHBoxLayout>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using Setup = std::function<void(CanvasStudioViewModel&)>;

// Owns the view model, its ports and in-memory defaults, so the page's language stays its own.
class InspectorPage final : public QWidget {
public:
    InspectorPage(const VornGalleryContext& context, const Setup& setup)
        : m_logger("Slatehaven", std::filesystem::path(m_folder.path().toStdString())) {
        m_store.boards.push_back(CanvasTemplates::makeBoard(CanvasTemplateKind::microservices,
                                                            CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots,
                                                            context.language));
        m_viewModel = std::make_unique<CanvasStudioViewModel>(CanvasStudioPorts{
            .store = m_store,
            .scheduler = m_scheduler,
            .clipboard = m_clipboard,
            .filePanels = m_panels,
            .liveTile = m_tile,
            .loginItem = m_login,
            .logger = m_logger,
        });
        m_viewModel->setLanguage(context.language);
        setup(*m_viewModel);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* drawer = new CanvasInspectorDrawerView(*m_viewModel, accentColor(VornProductPalette::deepIndigo), this);
        layout->addWidget(drawer);
        layout->addStretch(1);
    }

private:
    VornScopedMemoryDefaults m_defaults;
    QTemporaryDir m_folder;
    CanvasMemoryStudioStore m_store;
    VornManualScheduler m_scheduler;
    CanvasInertClipboard m_clipboard;
    CanvasInertFilePanels m_panels;
    CanvasInertLiveTile m_tile;
    CanvasInertLoginItem m_login;
    VornAppLogger m_logger;
    std::unique_ptr<CanvasStudioViewModel> m_viewModel;
};

VornGalleryBuilder page(Setup setup) {
    return [setup = std::move(setup)](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        return std::make_unique<InspectorPage>(context, setup);
    };
}

void selectNodes(CanvasStudioViewModel& vm, int count) {
    CanvasDocumentEngine& engine = vm.engine();
    for (int i = 0; i < count && i < static_cast<int>(engine.board.nodes.size()); ++i) {
        engine.selectNode(engine.board.nodes[static_cast<std::size_t>(i)].id, i > 0);
    }
    vm.notifyChanged();
}

const QSize drawerSize{288, 860};

const VornGalleryRegistration board{"inspector.board", drawerSize, page([](CanvasStudioViewModel&) {})};
const VornGalleryRegistration boardFind{"inspector.board-find", drawerSize,
                                        page([](CanvasStudioViewModel& vm) { vm.setQuickSearchQuery("e"); })};
const VornGalleryRegistration boardNoMatch{"inspector.board-nomatch", drawerSize,
                                           page([](CanvasStudioViewModel& vm) { vm.setQuickSearchQuery("zzzz"); })};
const VornGalleryRegistration node{"inspector.node", drawerSize, page([](CanvasStudioViewModel& vm) {
                                       selectNodes(vm, 1);
                                       vm.updateSelectedNodes([](CanvasNode& n) { n.opacity = 0.5; });
                                   })};
const VornGalleryRegistration freehand{"inspector.node-freehand", drawerSize, page([](CanvasStudioViewModel& vm) {
                                           vm.engine().board.nodes.front().kind = CanvasNodeKind::freehandPath;
                                           selectNodes(vm, 1);
                                       })};
const VornGalleryRegistration two{"inspector.node-two", drawerSize,
                                  page([](CanvasStudioViewModel& vm) { selectNodes(vm, 2); })};
const VornGalleryRegistration three{"inspector.node-three", drawerSize,
                                    page([](CanvasStudioViewModel& vm) { selectNodes(vm, 3); })};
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
const VornGalleryRegistration mermaidDiagnostics{"inspector.mermaid-diagnostics", drawerSize,
                                                 page([](CanvasStudioViewModel& vm) {
                                                     vm.setInspectorTab(CanvasInspectorTab::mermaid);
                                                     vm.loadMermaidSample(MermaidDiagramKind::flowchartTD);
                                                     vm.applyMermaidToCanvas();
                                                 })};

} // namespace
