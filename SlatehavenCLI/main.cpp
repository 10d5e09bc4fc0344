#include "SlatehavenCLI/SlatehavenCLI.h"

#include "VornKit/Foundation/VornAtomicFile.h"

int main(int argc, char** argv) {
    // An interrupted export leaves no hidden temporary file behind.
    VornAtomicFile::removeTemporaryFilesOnSignals();
    CLIArguments arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.args.emplace_back(argv[i]);
    }
    return SlatehavenCLI::run(arguments);
}
