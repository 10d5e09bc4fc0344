#pragma once
// Severity of a log line. The declaration order is the severity order, so the built-in
// comparisons of the enum (debug < info < warn < error) are the ones comparisons use.

#include "VornKit/Foundation/VornEnum.h"

#include <string_view>

enum class VornLogLevel { debug, info, warn, error };

template <> struct VornEnumTraits<VornLogLevel> {
    static constexpr std::array<std::pair<VornLogLevel, std::string_view>, 4> cases{{
        {VornLogLevel::debug, "debug"},
        {VornLogLevel::info, "info"},
        {VornLogLevel::warn, "warn"},
        {VornLogLevel::error, "error"},
    }};
};

/// The raw value in upper case: "DEBUG", "INFO", "WARN", "ERROR".
constexpr std::string_view label(VornLogLevel level) {
    switch (level) {
    case VornLogLevel::debug:
        return "DEBUG";
    case VornLogLevel::info:
        return "INFO";
    case VornLogLevel::warn:
        return "WARN";
    case VornLogLevel::error:
        return "ERROR";
    }
    return {};
}
