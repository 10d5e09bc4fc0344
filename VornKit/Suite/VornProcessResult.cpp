/*
 * Turns captured bytes into text, repairing characters that a tail cut may split.
 */
#include "VornKit/Suite/VornProcessResult.h"

#include "VornKit/Foundation/VornUTF8.h"

std::string VornProcessResult::stdoutString() const { return VornUTF8::repaired(stdoutBytes); }

std::string VornProcessResult::stderrString() const { return VornUTF8::repaired(stderrBytes); }
