#include "SlatehavenCLI/SlatehavenCLI.h"

#include <cstdio>

int main(int argc, char** argv) {
    CLIArguments arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.args.emplace_back(argv[i]);
    }
    int code = SlatehavenCLI::run(arguments);
    std::fflush(stdout);
    return code;
}
