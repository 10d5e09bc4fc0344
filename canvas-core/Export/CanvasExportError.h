#pragma once
// Failures of the exports.

#include "VornKit/Localization/VornLanguage.h"

#include <stdexcept>
#include <string>
#include <string_view>

enum class CanvasExportErrorCode {
    /// The PNG bitmap or its drawing context cannot be created.
    bitmapCreationFailed,
    /// The finished bitmap cannot be encoded as PNG.
    pngEncodingFailed,
    /// The PDF data sink or drawing context cannot be created.
    pdfContextCreationFailed,
    /// The SVG's geometry overflows (a position or size is not finite).
    geometryTooLarge,
};

/// The English description of a code.
std::string_view errorDescription(CanvasExportErrorCode code);

/// The description for the user: geometryTooLarge in `language`; the raster texts are never
/// translated.
std::string localizedDescription(CanvasExportErrorCode code, VornLanguage language = VornLanguages::current());

/// Thrown by the exports; `what()` is the code's description. Equal when the codes are.
class CanvasExportError : public std::runtime_error {
public:
    explicit CanvasExportError(CanvasExportErrorCode code);
    [[nodiscard]] CanvasExportErrorCode code() const { return m_code; }
    bool operator==(const CanvasExportError& other) const { return m_code == other.m_code; }

private:
    CanvasExportErrorCode m_code;
};
