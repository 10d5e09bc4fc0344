#pragma once
// Finds and loads the render module (lib/slatehaven/ beside the program's bin/ folder).

#include "SlatehavenCLI/RenderModule/SlatehavenRenderModule.h"

namespace CLIRenderModule {

/// The loaded module; a failure to load it ends the run with an "ERROR:" line and code 1.
const SlatehavenRenderModule& load();

} // namespace CLIRenderModule
