#pragma once
// The bridge between the suite's apps and their command-line tools. Here: the data-changed
// notification a tool posts after changing data that its app shows.

#include "VornKit/Suite/VornSuiteApp.h"

#include <string>

namespace VornSuiteCLIBridge {

/// "com.tessarine.suite.datachanged." + the app's lower-cased name.
std::string dataChangedNotificationName(VornSuiteApp app);
/// Tells every process of the session that `app`'s data changed (no object).
void postDataChanged(VornSuiteApp app);

} // namespace VornSuiteCLIBridge
