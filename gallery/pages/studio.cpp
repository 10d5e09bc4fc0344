// The whole studio window and its floating parts, each on a view model of its own.

#include "Slatehaven/Studio/CanvasToolPaletteView.h"
#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "VornKit/Chrome/VornUnifiedTitlebar.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "canvas-core/Store/CanvasStoreReasons.h"
#include "gallery/pages/StudioGalleryPage.h"

#include <QHBoxLayout>
#include <QShowEvent>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

using Setup = StudioGalleryPage::Setup;

// The main view as a window's content; pictures get the drawn window buttons without losing a
// frame they never had.
class StudioWindowContent final : public QWidget {
public:
    // The clock is passed on to the main view, while live is only kept for the first show, when it
    // decides how the title bar is set up.
    StudioWindowContent(CanvasStudioViewModel& viewModel, VornScheduler& clock, bool live, QWidget* parent)
        : QWidget(parent), m_live(live) {
        // Has to come before the main view is made, as that view is given a pointer to these
        // settings.
        m_settings.setAnimationsEnabled(false); // a picture shows every panel where it settles
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new MainCanvasStudioView(viewModel, accentColor(VornProductPalette::deepIndigo), clock, this,
                                          &m_settings);
        layout->addWidget(m_view);
    }

protected:
    // The title bar is set up here and not in the constructor, because window() gives the real
    // top-level window only once the widget has been placed in it. Later shows, such as after
    // hiding the window, return early.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_configured) {
            return;
        }
        // Set before the title bar calls, so a further show event caused by them would not start
        // the work again.
        m_configured = true;
        if (m_live) {
            vornConfigureUnifiedTitlebar(window(), VornUnifiedTitlebarMode::unifiedHeader);
        } else {
            vornInstallUnifiedTitlebarChrome(window(), VornUnifiedTitlebarMode::unifiedHeader);
        }
        // Comes after both branches, so the view takes its metrics from a title bar that is
        // already in place.
        m_view->followTitlebarMetrics();
    }

private:
    // One copy for each window content, so switching animations off here does not reach other
    // pages.
    VornFakeDesktopSettings m_settings;
    MainCanvasStudioView* m_view = nullptr;
    bool m_live;
    bool m_configured = false;
};

// Like the inspector's page builder, but the factory also needs the live flag and the page's
// clock.
VornGalleryBuilder window(Setup setup) {
    return [setup = std::move(setup)](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        // Copied out so that the inner lambda holds a plain bool and no reference to the context.
        const bool live = context.live;
        return std::make_unique<StudioGalleryPage>(
            context, std::vector<CanvasBoard>{}, setup, [live](CanvasStudioViewModel& vm, QWidget* page) -> QWidget* {
                // The cast is unchecked: it relies on StudioGalleryPage passing itself as the
                // parent. The page's own scheduler then drives the main view.
                return new StudioWindowContent(vm, static_cast<StudioGalleryPage*>(page)->scheduler(), live, page);
            });
    };
}

// Puts the palette on a bare frame instead of in a whole studio window.
VornGalleryBuilder palettePage() {
    return [](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        const auto setup = [](CanvasStudioViewModel& vm) {
            vm.insertStencil(CanvasNodeKind::rectangle, CanvasPoint{0, 0}); // undo lit, redo dim
            // Set after the insertion, so the connector is the active tool whatever the insertion
            // does to the choice of tool.
            vm.setActiveTool(CanvasTool::connector);
        };
        return std::make_unique<StudioGalleryPage>(
            context, std::vector<CanvasBoard>{}, setup, [](CanvasStudioViewModel& vm, QWidget* page) -> QWidget* {
                auto* frame = new QWidget(page);
                auto* layout = new QHBoxLayout(frame);
                // With the frame filling the 760 by 84 page, these margins leave 728 by 48 for the
                // palette: 760 - 16 - 16 and 84 - 14 - 22.
                layout->setContentsMargins(16, 14, 16, 22); // room for the shadow
                layout->addWidget(new CanvasToolPaletteView(vm, accentColor(VornProductPalette::deepIndigo), frame));
                return frame;
            });
    };
}

const QSize windowSize{1380, 860};

const VornGalleryRegistration whole{"studio.window", windowSize, window([](CanvasStudioViewModel&) {})};
// The viewport size is given before the presentation starts, so it is known when the first frame
// is shown. The step to the next frame then needs a running presentation. If the window size
// changes, the viewport size has to be worked out again.
const VornGalleryRegistration presenting{"studio.window-presenting", windowSize, window([](CanvasStudioViewModel& vm) {
                                             vm.setCanvasViewportSize({841, 783}); // the canvas area at 1380 × 860
                                             vm.startFramePresentation();
                                             vm.presentNextFrame();
                                             vm.showToast(vm.t("Exported PNG (2×): Microservices@2x.png",
                                                               "PNG (2×) dışa aktarıldı"),
                                                          false);
                                         })};
// Both side panels are hidden, and the presentation is started and stopped again, so the picture
// shows the studio after presenting and not during it.
const VornGalleryRegistration failed{"studio.window-error", windowSize, window([](CanvasStudioViewModel& vm) {
                                         vm.setShowLeftSidebar(false);
                                         vm.setShowRightDrawer(false);
                                         vm.startFramePresentation();
                                         vm.stopFramePresentation();
                                         // As a save to a full disk words it.
                                         CanvasSaveResult full;
                                         // The result is filled in by hand, so no save takes
                                         // place. ENOSPC is the system's error number for a device
                                         // with no space left, and the message is built from it in
                                         // the view model's language.
                                         full.failure = CanvasSaveFailure::file;
                                         full.error = ENOSPC;
                                         vm.showToast(CanvasStoreReasons::ofFailedSave(
                                                          full, CanvasStoreReasons::Saved::board, vm.language()),
                                                      true);
                                     })};
// The same untouched studio as the whole window, 300 narrower and 140 lower, to show how the
// layout copes with less room.
const VornGalleryRegistration narrow{"studio.window-narrow", {1080, 720}, window([](CanvasStudioViewModel&) {})};
const VornGalleryRegistration palette{"studio.palette", {760, 84}, palettePage()};

} // namespace
