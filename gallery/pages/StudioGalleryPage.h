#pragma once
// A page that owns a studio view model on in-memory ports and in-memory defaults, so the page's
// language never reaches the user's settings, and lays the studio view it is given on it.

#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "canvas-core/Templates/CanvasTemplates.h"
#include "gallery/VornGalleryPage.h"

#include <QHBoxLayout>
#include <QTemporaryDir>

#include <functional>
#include <vector>

class StudioGalleryPage final : public QWidget {
public:
    using Setup = std::function<void(CanvasStudioViewModel&)>;
    /// Builds the view under test on the page's view model.
    using Content = std::function<QWidget*(CanvasStudioViewModel&, QWidget* parent)>;

    /// The stored boards; none gives the microservices template in the page's language.
    StudioGalleryPage(const VornGalleryContext& context, std::vector<CanvasBoard> boards, const Setup& setup,
                      const Content& content)
        : m_studio(orTemplate(std::move(boards), context.language), "Slatehaven",
                   std::filesystem::path(m_folder.path().toStdString())) {
        m_studio.viewModel.setLanguage(context.language);
        setup(m_studio.viewModel);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* view = content(m_studio.viewModel, this);
        // Fixed-width panels sit at the leading edge; anything else fills the page.
        const bool fixedWidth = view->minimumWidth() == view->maximumWidth();
        layout->addWidget(view, fixedWidth ? 0 : 1);
        if (fixedWidth) {
            layout->addStretch(1);
        }
    }

    CanvasStudioViewModel& viewModel() { return m_studio.viewModel; }
    /// The page's clock, for views that animate or time taps.
    VornManualScheduler& scheduler() { return m_studio.scheduler; }

private:
    static std::vector<CanvasBoard> orTemplate(std::vector<CanvasBoard> boards, VornLanguage language) {
        if (boards.empty()) {
            boards.push_back(CanvasTemplates::makeBoard(CanvasTemplateKind::microservices,
                                                        CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots,
                                                        language));
        }
        return boards;
    }

    VornScopedMemoryDefaults m_defaults;
    QTemporaryDir m_folder;
    CanvasInMemoryStudio m_studio;
};
