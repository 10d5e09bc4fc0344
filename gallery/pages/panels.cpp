// The studio's sidebar in each section, the settings sheet on each tab and the tray popover, on view
// models of their own.

#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"
#include "Slatehaven/Studio/Panels/CanvasSidebarView.h"
#include "Slatehaven/Studio/Panels/MenuBarCanvasPopoverView.h"
#include "gallery/pages/StudioGalleryPage.h"

namespace {

using Section = CanvasSidebarState::Section;

// Four template boards and a long-titled one, newest first, at fixed moments.
std::vector<CanvasBoard> sampleBoards(VornLanguage language) {
    std::vector<CanvasBoard> boards;
    const std::vector<CanvasTemplateKind> kinds{CanvasTemplateKind::microservices, CanvasTemplateKind::mindMap,
                                                CanvasTemplateKind::userAuth, CanvasTemplateKind::databaseER};
    // Counts down by one for each board, so the list order is also the order of age: the first
    // board gets 1'780'000'000 and the fifth 1'779'999'996. Fixed values keep the pictures
    // independent of the day they are made.
    std::int64_t moment = 1'780'000'000;
    for (CanvasTemplateKind kind : kinds) {
        CanvasBoard board =
            CanvasTemplates::makeBoard(kind, CanvasBoardTheme::deepSeaGlass, CanvasGridStyle::dots, language);
        // Replaces any moment the template came with; without this the order by age would not be
        // under control here.
        board.updatedAt = VornDate{moment--};
        boards.push_back(board);
    }
    // Built by hand rather than from a template, so it needs its own id. The id is random and
    // differs on each call, so nothing should depend on its value.
    CanvasBoard long_;
    long_.id = VornUUID::random();
    long_.title = "Quarterly planning board with a title far too long for one line";
    long_.updatedAt = VornDate{moment--};
    boards.push_back(long_);
    return boards;
}

// The section is captured by value because the builder runs after this function has returned. The
// boards are made when the builder runs, as their language comes from the context.
VornGalleryBuilder sidebar(Section section) {
    return [section](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        return std::make_unique<StudioGalleryPage>(
            context, sampleBoards(context.language), [](CanvasStudioViewModel&) {},
            [section](CanvasStudioViewModel& vm, QWidget* parent) -> QWidget* {
                auto* view = new CanvasSidebarView(vm, parent);
                // The section belongs to the view's state and not to the view model, so it can
                // only be chosen here, once the view exists, and not in the setup.
                view->state().setSelectedSection(section);
                return view;
            });
    };
}

// Opening the sheet takes two steps in two places: the setup sets the flag on the view model, and
// the factory picks the tab on the view's own state. No sample boards are handed in.
VornGalleryBuilder settings(CanvasSettingsSheetState::Tab tab) {
    return [tab](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        return std::make_unique<StudioGalleryPage>(
            context, std::vector<CanvasBoard>{}, [](CanvasStudioViewModel& vm) { vm.setShowSettingsSheet(true); },
            [tab](CanvasStudioViewModel& vm, QWidget* parent) -> QWidget* {
                auto* view = new CanvasSettingsSheetView(vm, parent);
                view->state().setSelectedTab(tab);
                return view;
            });
    };
}

// Uses the same sample boards as the sidebar pages, so a change to them alters both sets of
// pictures.
VornGalleryBuilder popover() {
    return [](const VornGalleryContext& context) -> std::unique_ptr<QWidget> {
        return std::make_unique<StudioGalleryPage>(
            context, sampleBoards(context.language), [](CanvasStudioViewModel&) {},
            [](CanvasStudioViewModel& vm, QWidget* parent) -> QWidget* {
                return new MenuBarCanvasPopoverView(vm, parent);
            });
    };
}

const QSize sidebarSize{248, 860};
const QSize sheetSize{760, 600};

const VornGalleryRegistration boards{"panels.sidebar-boards", sidebarSize, sidebar(Section::boards)};
const VornGalleryRegistration shapes{"panels.sidebar-shapes", sidebarSize, sidebar(Section::stencils)};
const VornGalleryRegistration templates{"panels.sidebar-templates", sidebarSize, sidebar(Section::templates)};

const VornGalleryRegistration preferences{"panels.settings-preferences", sheetSize,
                                          settings(CanvasSettingsSheetState::Tab::preferences)};
const VornGalleryRegistration versionLogs{"panels.settings-versionlogs", sheetSize,
                                          settings(CanvasSettingsSheetState::Tab::versionLogs)};

const VornGalleryRegistration tray{"panels.popover", {318, 512}, popover()};

} // namespace
