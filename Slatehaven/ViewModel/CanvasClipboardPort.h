#pragma once
// The system clipboard as the studio view model uses it: plain text both ways and a PNG image out.
// The in-app copy buffer of nodes is separate (the view model's own field).

#include <optional>
#include <string>
#include <string_view>

class CanvasClipboardPort {
public:
    virtual ~CanvasClipboardPort() = default;

    /// The clipboard's plain text, or empty when it holds none.
    virtual std::optional<std::string> readText() = 0;
    /// Replaces the whole clipboard by the UTF-8 text.
    virtual void writeText(std::string_view text) = 0;
    /// Replaces the whole clipboard by PNG bytes, offered unchanged as image/png.
    virtual void writePNG(std::string_view pngBytes) = 0;
};

/// The desktop's clipboard (QClipboard::Clipboard); needs a QGuiApplication. On X11 the data stay
/// available only while this process runs, unless a clipboard manager takes them over.
class CanvasSystemClipboard final : public CanvasClipboardPort {
public:
    std::optional<std::string> readText() override;
    void writeText(std::string_view text) override;
    void writePNG(std::string_view pngBytes) override;
};
