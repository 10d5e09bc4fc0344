/*
 * Registers the running program as the handler of slatehaven links a little after the call. A
 * one-shot timer runs registerNow(), which reads the shipped desktop entry as a template and
 * passes it on with the program's path. The outcome at most reaches the log, so a reported failure
 * doesn't stop the app.
 */
#include "Slatehaven/Studio/SlatehavenLinkRegistration.h"

#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornPaths.h"
#include "VornKit/Suite/VornDesktopEntry.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

constexpr int delayMilliseconds = 3000;
constexpr const char* entryName = "com.tessarine.slatehaven.desktop";

void registerNow(VornAppLogger& logger) {
    using Outcome = VornDesktopEntry::SchemeRegistration;
    // The entry the build and the install put under share/applications, beside share/slatehaven.
    const std::filesystem::path shipped = VornPaths::resourcesFolder().parent_path() / "applications" / entryName;
    std::string templateText;
    if (!VornAtomicFile::readRegularFile(shipped, templateText, 1u << 20)) {
        logger.info("No desktop entry at " + shipped.string() + ": slatehaven links stay unregistered", "lifecycle");
        return;
    }
    std::string error;
    const std::filesystem::path program = VornPaths::executablePath();
    switch (VornDesktopEntry::registerSchemeHandler("x-scheme-handler/slatehaven", entryName, templateText, program,
                                                    &error)) {
    case Outcome::registered:
        logger.info("Registered " + program.string() + " for slatehaven links", "lifecycle");
        break;
    case Outcome::blocked:
        logger.info("A desktop entry named " + std::string(entryName) +
                        " that handles no slatehaven links is in the way: links stay unregistered",
                    "lifecycle");
        break;
    case Outcome::failed:
        logger.error("Could not register for slatehaven links: " + error, "lifecycle");
        break;
    // No registration was made and no error arose, so a start that ends here adds nothing to the
    // log.
    case Outcome::handledElsewhere:
    case Outcome::alreadyRegistered:
        break;
    }
}

} // namespace

void slatehavenScheduleLinkRegistration(VornAppLogger& logger) {
    // The application object as context cancels the call if it is destroyed within the 3 seconds.
    // The logger is captured by reference, so it has to live until the timer fires.
    QTimer::singleShot(delayMilliseconds, QCoreApplication::instance(), [&logger] { registerNow(logger); });
}
