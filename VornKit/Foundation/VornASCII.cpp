#include "VornKit/Foundation/VornASCII.h"

namespace VornASCII {

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string uppered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

std::string lowercasedExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    return extension.empty() ? extension : lowered(std::string_view(extension).substr(1));
}

} // namespace VornASCII
