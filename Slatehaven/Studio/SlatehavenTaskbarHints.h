#pragma once
// Keeping the studio window out of the taskbar and pager: on X11 the window manager is asked
// through the EWMH skip-taskbar and skip-pager states; elsewhere nothing happens.

class QWidget;

/// Asks the window manager to add or remove the two states of the shown `window`.
void slatehavenSetSkipTaskbar(QWidget* window, bool skip);
