#pragma once
// A studio view model on the in-memory, inert ports: the whole set-up for programs that run the
// view model without the studio around it (benchmarks, gallery pages).

#include "Slatehaven/ViewModel/CanvasStudioInertPorts.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

/// Owns the ports and the view model built on them; `Scheduler` is the clock the view model runs
/// on (a manual one unless the caller wants real time). The language is left to the caller.
template <class Scheduler>
struct CanvasInMemoryStudioOn {
    CanvasMemoryStudioStore store;
    Scheduler scheduler;
    CanvasInertClipboard clipboard;
    CanvasInertFilePanels panels;
    CanvasInertLiveTile tile;
    CanvasInertLoginItem login;
    VornAppLogger logger;
    CanvasStudioViewModel viewModel;

    /// `boards` are stored before the view model loads them; the log goes to `logFolder`.
    CanvasInMemoryStudioOn(std::vector<CanvasBoard> boards, const std::string& appName,
                           const std::filesystem::path& logFolder)
        : logger(appName, logFolder), viewModel(portsWith(std::move(boards))) {}

    CanvasInMemoryStudioOn(const CanvasInMemoryStudioOn&) = delete;
    CanvasInMemoryStudioOn& operator=(const CanvasInMemoryStudioOn&) = delete;

private:
    // Runs after every port is built, just before the view model.
    CanvasStudioPorts portsWith(std::vector<CanvasBoard> boards) {
        store.boards = std::move(boards);
        return CanvasStudioPorts{
            .store = store,
            .scheduler = scheduler,
            .clipboard = clipboard,
            .filePanels = panels,
            .liveTile = tile,
            .loginItem = login,
            .logger = logger,
        };
    }
};

using CanvasInMemoryStudio = CanvasInMemoryStudioOn<VornManualScheduler>;
