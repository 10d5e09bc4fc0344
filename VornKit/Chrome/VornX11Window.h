#pragma once
// The few window-manager hints Qt has no flag for, sent over Qt's own xcb connection. Off X11
// every call does nothing.

class QWidget;

/// True when the X server reports the left button up. A move or resize handed to the window
/// manager after the release would keep following the bare pointer until the next click.
bool vornX11PrimaryButtonIsUp();

/// Puts a window on every desktop (sticky): call while it is hidden, before each show, since the
/// window manager drops the hints when the window is withdrawn.
void vornX11ShowOnAllDesktops(QWidget* window);
