#include "VornKit/Localization/VornLZFSE.h"

namespace VornLZFSE {

bool decode(std::string_view input, std::string& output, std::string* error)
{
    (void)input;
    output.clear();
    if (error)
        *error = "LZFSE decoding is not available yet";
    return false;
}

} // namespace VornLZFSE
