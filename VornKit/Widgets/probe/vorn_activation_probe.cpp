// Developer program for the two-launch test: the first run takes the app's bus name, shows its
// window and reports each reopen; a later run hands Activate to it and ends.
#include "VornKit/Foundation/VornNotificationCenter.h"
#include "VornKit/Suite/VornSingleInstance.h"
#include "VornKit/Widgets/VornAppActivationDelegate.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    VornSingleInstance instance("ActivationProbe");
    switch (instance.claim({})) {
    case VornSingleInstance::Claim::forwarded:
        std::puts("forwarded");
        return 0;
    case VornSingleInstance::Claim::noBus:
        std::puts("no bus");
        return 2;
    case VornSingleInstance::Claim::unanswered: // only with a lock file
    case VornSingleInstance::Claim::noLock:
        return 3;
    case VornSingleInstance::Claim::primary:
        break;
    }
    int notices = 0;
    VornNotificationCenter::defaultCenter().addObserver(vornReopenStudioWindow,
                                                        [&](const VornNotification&) { ++notices; });
    QWidget window;
    window.resize(240, 160);
    window.show();
    VornAppActivationDelegate delegate;
    delegate.install(instance);
    const auto reopen = instance.onActivate;
    instance.onActivate = [&] {
        reopen();
        std::printf("reopened notices=%d visible=%d\n", notices, window.isVisible() ? 1 : 0);
        std::fflush(stdout);
        app.quit();
    };
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
