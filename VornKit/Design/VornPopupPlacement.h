#pragma once
// Keeps a menu opened from a button inside the button's window: one that would run past the
// window's trailing edge opens towards the other side, aligned with the button, and it never
// leaves the screen.

#include <QRect>

class QMenu;

/// Where a popup `placed` (global, as the toolkit put it) under `anchor` goes: inside `window`
/// across when it fits there, flipped to end at the anchor's edge otherwise, and always within
/// `screen`. The height and the vertical position are left to the toolkit except for the screen.
QRect vornPopupGeometry(const QRect& placed, const QRect& anchor, const QRect& window, const QRect& screen);

/// Places `menu` by vornPopupGeometry each time it opens, anchored on its parent widget.
void vornKeepMenuInWindow(QMenu* menu);
