/*
 * Maps export failure codes to fixed English sentences, which serve as the exception's what() text
 * and as the user's text, where one code also has a translation.
 */
#include "canvas-core/Export/CanvasExportError.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <string>

// The views point at string literals, so they stay valid for the whole run.
std::string_view errorDescription(CanvasExportErrorCode code) {
    switch (code) {
    case CanvasExportErrorCode::bitmapCreationFailed:
        return "Failed to allocate bitmap image surface.";
    case CanvasExportErrorCode::pngEncodingFailed:
        return "Failed to encode canvas image as PNG.";
    case CanvasExportErrorCode::pdfContextCreationFailed:
        return "Failed to create vector PDF graphics context.";
    case CanvasExportErrorCode::geometryTooLarge:
        return "The board's geometry is too large to export.";
    }
    // Reached only by a value outside the enumerators, such as a cast integer, and gives an empty
    // view.
    return {};
}

std::string localizedDescription(CanvasExportErrorCode code, VornLanguage language) {
    if (code == CanvasExportErrorCode::geometryTooLarge) {
        return vornText(errorDescription(code), "Panonun geometrisi d\u0131\u015fa aktar\u0131lamayacak kadar b\u00fcy\u00fck.",
                        language);
    }
    return std::string(errorDescription(code));
}

CanvasExportError::CanvasExportError(CanvasExportErrorCode code)
    : std::runtime_error(std::string(errorDescription(code))), m_code(code) {}
