/*
 * Finds a kind's style in a table expanded from the same list as the enum, so the enumerator's
 * number is its index: memoryOpenVirtualDiskLab is 4 and finds U.
 */
#include "VornKit/Suite/VornSuiteCommandKind.h"

namespace {

constexpr VornSuiteCommandExecutionStyle H = VornSuiteCommandExecutionStyle::headlessFeature;
constexpr VornSuiteCommandExecutionStyle O = VornSuiteCommandExecutionStyle::overlayOrMiniUI;
constexpr VornSuiteCommandExecutionStyle U = VornSuiteCommandExecutionStyle::openUI;

constexpr std::array<VornSuiteCommandExecutionStyle, 157> kStyles{{
#define VORN_KIND_STYLE(name, style) style,
    VORN_SUITE_COMMAND_KINDS(VORN_KIND_STYLE)
#undef VORN_KIND_STYLE
}};

} // namespace

namespace VornSuiteCommandKinds {

VornSuiteCommandExecutionStyle executionStyle(VornSuiteCommandKind kind) {
    // A number cast from outside the enum makes at() throw std::out_of_range.
    return kStyles.at(static_cast<std::size_t>(kind));
}

bool isHeadlessFeature(VornSuiteCommandKind kind) { return executionStyle(kind) == H; }

} // namespace VornSuiteCommandKinds
