/*
 * Sets up the one QApplication of a test process on first use: the platform is chosen before
 * construction, because Qt reads it then, and the kit's style is applied after.
 */
#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include "VornKit/Design/VornStyle.h"

#include <QApplication>

#include <cstdlib>

QApplication& vornTestApplication() {
    static QApplication* app = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        }
        // QApplication keeps references to these, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "vorn-test";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv); // lives for the process, like the tests' statics
        VornStyle::apply(*made);
        return made;
    }();
    return *app;
}
