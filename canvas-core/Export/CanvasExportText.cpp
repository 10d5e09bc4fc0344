#include "canvas-core/Export/CanvasExportText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace CanvasExportText {

namespace {

bool isWhiteSpace(UChar32 c) {
    // Invalid bytes (c < 0) are kept: they are text, not blanks.
    return c >= 0 && u_isUWhiteSpace(c);
}

icu::BreakIterator* characterIterator() {
    // Creating a break iterator loads ICU data and costs far more than using one; keep one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            made.reset();
        }
        return made;
    }();
    return iterator.get();
}

} // namespace

std::string_view trimmed(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (!isWhiteSpace(c)) {
            break;
        }
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        // Step back to the lead byte of the last character, then decode it forwards.
        std::int32_t previous = end - 1;
        while (previous > begin && end - previous < 4 && (bytes[previous] & 0xC0) == 0x80) {
            --previous;
        }
        std::int32_t next = previous;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (next != end || !isWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::size_t characterCount(std::string_view text) {
    bool ascii = true;
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x80) {
            ascii = false;
            break;
        }
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++crlf;
        }
    }
    if (ascii) {
        // In ASCII every byte is a cluster except that CR LF counts once.
        return text.size() - crlf;
    }
    icu::BreakIterator* iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    if (iterator == nullptr || U_FAILURE(status)) {
        utext_close(utext);
        // Without ICU data fall back to code points, the nearest measure available.
        std::size_t count = 0;
        for (char c : text) {
            count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return count;
    }
    iterator->setText(utext, status);
    std::size_t count = 0;
    if (U_SUCCESS(status)) {
        iterator->first();
        while (iterator->next() != icu::BreakIterator::DONE) {
            ++count;
        }
    }
    // Detach the iterator from the UText before closing it.
    icu::UnicodeString empty;
    iterator->setText(empty);
    utext_close(utext);
    return count;
}

double edgeLabelPillWidth(std::string_view label) {
    return std::max(static_cast<double>(characterCount(label)) * 7.2 + 18, 44.0);
}

} // namespace CanvasExportText
