/*
 * Derives an app's data-changed notification name in one place, so that posting here and observing
 * in VornSuiteCommandBus use the same string.
 */
#include "VornKit/Suite/VornSuiteCLIBridge.h"

#include "VornKit/Suite/VornDistributedNotificationCenter.h"

namespace VornSuiteCLIBridge {

std::string dataChangedNotificationName(VornSuiteApp app) {
    return "com.tessarine.suite.datachanged." + VornSuiteApps::lowerName(app);
}

void postDataChanged(VornSuiteApp app) {
    VornDistributedNotificationCenter::shared().post(dataChangedNotificationName(app));
}

} // namespace VornSuiteCLIBridge
