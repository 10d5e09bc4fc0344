#pragma once
// Failures of the PNG and PDF exports. The SVG export cannot fail.

#include <stdexcept>
#include <string_view>

enum class CanvasExportErrorCode {
    /// The PNG bitmap or its drawing context cannot be created.
    bitmapCreationFailed,
    /// The finished bitmap cannot be encoded as PNG.
    pngEncodingFailed,
    /// The PDF data sink or drawing context cannot be created.
    pdfContextCreationFailed,
};

/// The English description of a code; these texts are never translated.
std::string_view errorDescription(CanvasExportErrorCode code);

/// Thrown by the raster exports; `what()` is the code's description. Equal when the codes are.
class CanvasExportError : public std::runtime_error {
public:
    explicit CanvasExportError(CanvasExportErrorCode code);
    [[nodiscard]] CanvasExportErrorCode code() const { return m_code; }
    bool operator==(const CanvasExportError& other) const { return m_code == other.m_code; }

private:
    CanvasExportErrorCode m_code;
};
