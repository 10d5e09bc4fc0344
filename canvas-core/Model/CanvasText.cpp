/*
 * Lower-cases UTF-8 text by way of ICU's UTF-16 string; the root locale keeps "I" becoming "i"
 * even on a Turkish system.
 */
#include "canvas-core/Model/CanvasText_p.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace CanvasText {

std::string lowercased(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

} // namespace CanvasText
