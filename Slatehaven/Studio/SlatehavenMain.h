#pragma once
// The studio's program entry: the application, the one-instance check, the delegate and the
// app's own menu entries (File items, Edit overrides and the "Canvas" menu) handed to the kit's
// launcher.

#include "VornKit/Chrome/VornAppMenuController.h"

class CanvasStudioViewModel;
class SlatehavenAppDelegate;

struct SlatehavenMain {
    /// Runs the studio; returns its exit code.
    static int main(int argc, char** argv);
    /// The menu description of the studio; every action reaches the view model through `delegate`.
    static VornAppMenuOptions menuOptions(SlatehavenAppDelegate& delegate);
    /// Retitles the top-level menus whenever the view model's language changes (their items are
    /// retitled when they open), so the menu bar in the window header follows at once.
    static void followLanguage(VornAppMenuController& menus, CanvasStudioViewModel& viewModel);
};
