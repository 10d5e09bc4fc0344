/*
 * Passes an address on to the desktop only after the service host check has accepted it.
 */
#include "VornKit/Credits/VornURLOpener.h"

#include "VornKit/Network/VornServiceHosts.h"

#include <QDesktopServices>

namespace {

VornURLOpener* g_replacement = nullptr;

} // namespace

bool VornURLOpener::openPermitted(const QUrl& url) {
    // The check comes first, so open() is not even called for a refused address.
    return VornServiceHosts::isPermittedServiceURL(url) && open(url);
}

VornURLOpener& VornURLOpener::shared() {
    static VornDesktopURLOpener desktop;
    return g_replacement != nullptr ? *g_replacement : desktop;
}

void VornURLOpener::setSharedReplacement(VornURLOpener* replacement) {
    // Only the pointer is kept; the replacement must outlive its use.
    g_replacement = replacement;
}

bool VornDesktopURLOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
