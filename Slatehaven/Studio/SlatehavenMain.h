#pragma once
// The studio's program entry: the application, the one-instance check, the delegate and the
// app's own menu entries (File items, Edit overrides and the "Canvas" menu) handed to the kit's
// launcher.

#include "VornKit/Chrome/VornAppMenuController.h"

#include <QtGlobal>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

class CanvasStudioViewModel;
class SlatehavenAppDelegate;

struct SlatehavenMain {
    /// Runs the studio; returns its exit code. A second start on the same boards folder hands its
    /// arguments to the running studio, waiting `forwardTimeout` for it, or ends with 1.
    static int main(int argc, char** argv, std::chrono::milliseconds forwardTimeout = std::chrono::seconds(10));
    /// The file whose lock the running studio holds: beside the default boards folder.
    static std::filesystem::path lockFile();
    /// The line a refused second start prints, with the running studio's process id when known;
    /// shown on screen too when standard error is no terminal.
    static std::string notAnsweringMessage(std::optional<qint64> processID);
    /// The line of a start refused because no lock on the boards folder could be taken.
    static std::string noLockMessage(const std::filesystem::path& lock);
    /// The menu description of the studio; every action reaches the view model through `delegate`.
    static VornAppMenuOptions menuOptions(SlatehavenAppDelegate& delegate);
    /// Retitles the top-level menus whenever the view model's language changes (their items are
    /// retitled when they open), so the menu bar in the window header follows at once.
    static void followLanguage(VornAppMenuController& menus, CanvasStudioViewModel& viewModel);
};
