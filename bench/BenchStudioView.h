#pragma once
// The whole studio view for the studio benchmarks: an in-memory studio of the given boards, shown
// offscreen at 1380 x 860 on a desktop whose settings the benchmark holds; and a counter of the
// paint events a window or widget delivers, so a figure shows how much got repainted. Make the
// tests' application (vornTestApplication) first.

#include "Slatehaven/Studio/MainCanvasStudioView.h"
#include "bench/BenchPaintCounter.h"
#include "Slatehaven/ViewModel/CanvasInMemoryStudio.h"
#include "VornKit/Design/VornDesktopSettings.h"

#include <QApplication>
#include <QColor>

#include <filesystem>
#include <utility>
#include <vector>

struct BenchStudioView {
    explicit BenchStudioView(std::vector<CanvasBoard> boards)
        : studio(std::move(boards), "SlatehavenBench", std::filesystem::temp_directory_path() / "slatehaven-bench-logs"),
          view(studio.viewModel, QColor(0x7C, 0xA4, 0xFF), studio.scheduler, nullptr, &desktop) {
        view.resize(1380, 860);
        view.show();
        QApplication::processEvents();
    }

    CanvasInMemoryStudio studio;
    VornFakeDesktopSettings desktop;
    MainCanvasStudioView view;
};
