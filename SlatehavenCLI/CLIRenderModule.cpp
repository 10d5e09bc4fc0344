/*
 * Loads the PNG and PDF renderer from a shared library on first use, checks that it fits this
 * program, and hands out the same function table from then on.
 */
#include "SlatehavenCLI/CLIRenderModule.h"

#include "SlatehavenCLI/SlatehavenCLI.h"
#include "VornKit/Foundation/VornPaths.h"

#include <dlfcn.h>

namespace CLIRenderModule {

const SlatehavenRenderModule& load() {
    static const SlatehavenRenderModule* module = nullptr;
    if (module != nullptr) {
        return *module;
    }
    std::filesystem::path exe = VornPaths::executablePath();
    // For a program at "/opt/app/bin/tool" the module is looked up in "/opt/app/lib/slatehaven".
    std::filesystem::path path = exe.parent_path().parent_path() / "lib" / "slatehaven" / SLATEHAVEN_RENDER_MODULE_NAME;
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a render.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        SlatehavenCLI::fail("The PNG and PDF renderer could not be loaded from " + path.string() + ": " +
                            (reason != nullptr ? reason : "unknown reason"));
    }
    using Entry = const SlatehavenRenderModule* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, kSlatehavenRenderModuleSymbol));
    const SlatehavenRenderModule* candidate = entry != nullptr ? entry() : nullptr;
    if (candidate == nullptr || candidate->abiVersion != kSlatehavenRenderModuleABI) {
        SlatehavenCLI::fail("The PNG and PDF renderer at " + path.string() + " does not match this program.");
    }
    // Stored only after the version check. The library is never closed, since the table belongs to
    // it.
    module = candidate;
    return *module;
}

} // namespace CLIRenderModule
