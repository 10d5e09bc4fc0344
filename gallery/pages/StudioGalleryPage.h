#pragma once
// A page that owns a studio view model on in-memory ports and in-memory defaults, so the page's
// language never reaches the user's settings, and lays the studio view it is given on it.

#include "Slatehaven/ViewModel/CanvasStudioInertPorts.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "canvas-core/Templates/CanvasTemplates.h"
#include "gallery/VornGalleryPage.h"

#include <QHBoxLayout>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class StudioGalleryPage final : public QWidget {
public:
    using Setup = std::function<void(CanvasStudioViewModel&)>;
    /// Builds the view under test on the page's view model.
    using Content = std::function<QWidget*(CanvasStudioViewModel&, QWidget* parent)>;

    /// The stored boards; none gives the microservices template in the page's language.
    StudioGalleryPage(const VornGalleryContext& context, std::vector<CanvasBoard> boards, const Setup& setup,
                      const Content& content)
        : m_logger("Slatehaven", std::filesystem::path(m_folder.path().toStdString())) {
        if (boards.empty()) {
            boards.push_back(CanvasTemplates::makeBoard(CanvasTemplateKind::microservices,
                                                        CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots,
                                                        context.language));
        }
        m_store.boards = std::move(boards);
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
        QWidget* view = content(*m_viewModel, this);
        // Fixed-width panels sit at the leading edge; anything else fills the page.
        const bool fixedWidth = view->minimumWidth() == view->maximumWidth();
        layout->addWidget(view, fixedWidth ? 0 : 1);
        if (fixedWidth) {
            layout->addStretch(1);
        }
    }

    CanvasStudioViewModel& viewModel() { return *m_viewModel; }
    /// The page's clock, for views that animate or time taps.
    VornManualScheduler& scheduler() { return m_scheduler; }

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
