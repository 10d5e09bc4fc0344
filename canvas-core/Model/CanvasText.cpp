#include "canvas-core/Model/CanvasText_p.h"

#include "VornKit/Foundation/VornUTF8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace CanvasText {

std::string_view trimmed(std::string_view text) {
    return VornUTF8::trimmed(text);
}

std::string lowercased(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

} // namespace CanvasText
