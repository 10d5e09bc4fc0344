#include "canvas-core/Export/CanvasExportError.h"

#include <string>

std::string_view errorDescription(CanvasExportErrorCode code) {
    switch (code) {
    case CanvasExportErrorCode::bitmapCreationFailed:
        return "Failed to allocate bitmap image surface.";
    case CanvasExportErrorCode::pngEncodingFailed:
        return "Failed to encode canvas image as PNG.";
    case CanvasExportErrorCode::pdfContextCreationFailed:
        return "Failed to create vector PDF graphics context.";
    }
    return {};
}

CanvasExportError::CanvasExportError(CanvasExportErrorCode code)
    : std::runtime_error(std::string(errorDescription(code))), m_code(code) {}
