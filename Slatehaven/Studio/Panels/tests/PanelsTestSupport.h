#pragma once
// A studio panel over a real view model on temporary folders, with lookups of its controls.

#include "Slatehaven/ViewModel/tests/StudioTestSupport.h"
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace PanelsTest {

template <typename View> struct Panel {
    Panel(const std::vector<CanvasBoard>& boards, QSize size) {
        vornTestApplication();
        vm = &studio.startWith(boards);
        view = std::make_unique<View>(*vm);
        view->resize(size);
        view->show();
        settle();
    }

    /// Lets the deferred refresh run.
    void settle() { QApplication::processEvents(); }
    template <typename T> T* find(const char* name) { return view->template findChild<T*>(QString::fromLatin1(name)); }
    template <typename T> QList<T*> findAll(const char* name) {
        return view->template findChildren<T*>(QString::fromLatin1(name));
    }

    StudioTest::Studio studio;
    CanvasStudioViewModel* vm = nullptr;
    std::unique_ptr<View> view;
};

} // namespace PanelsTest
