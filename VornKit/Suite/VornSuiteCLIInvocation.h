#pragma once
// A command's command-line form: the sibling whose tool runs and its arguments.

#include "VornKit/Suite/VornSuiteApp.h"

#include <string>
#include <vector>

struct VornSuiteCLIInvocation {
    VornSuiteApp targetApp;              // the kind's own sibling, whatever the envelope's target
    std::vector<std::string> arguments;  // without the program name; each element passed as is

    bool operator==(const VornSuiteCLIInvocation&) const = default;
};
