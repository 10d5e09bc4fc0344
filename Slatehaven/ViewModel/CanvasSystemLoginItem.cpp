/*
 * Hands reading and setting of the login item straight to VornLaunchAtLogin, keeping no state.
 */
#include "Slatehaven/ViewModel/CanvasLoginItemPort.h"

#include "VornKit/Foundation/VornLaunchAtLogin.h"

bool CanvasSystemLoginItem::isEnabled() const {
    return VornLaunchAtLogin::isEnabled();
}

bool CanvasSystemLoginItem::setEnabled(bool enabled) {
    return VornLaunchAtLogin::setEnabled(enabled);
}
