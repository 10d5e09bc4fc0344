// File import, export and the system clipboard. Every file is replaced atomically; a failure
// shows its readable reason and leaves nothing behind.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include "VornKit/Foundation/VornAtomicFile.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasRasterExport.h"

#include <cmath>
#include <exception>

namespace {

constexpr std::string_view jsonType = "application/json";
constexpr std::string_view svgType = "image/svg+xml";
constexpr std::string_view pngType = "image/png";
constexpr std::string_view pdfType = "application/pdf";

constexpr double exportPadding = 48;
constexpr double vectorScale = 2;

bool isUnsafeFileNameByte(unsigned char c) {
    switch (c) {
    case '/':
    case ':':
    case '\\':
    case '?':
    case '%':
    case '*':
    case '|':
    case '"':
    case '<':
    case '>':
        return true;
    default:
        // Control characters: a title from a suite payload may hold line breaks, and NUL cannot
        // stand in a file name at all.
        return c < 0x20 || c == 0x7F;
    }
}

// The announced multiplier: the scale without its fraction.
std::string wholeScale(double scale) {
    return std::isfinite(scale) ? std::to_string(static_cast<long long>(std::trunc(scale)))
                                : std::string("1");
}

std::string fileName(const std::filesystem::path& path) {
    return path.filename().string();
}

} // namespace

std::string CanvasStudioViewModel::sanitizedFilename(std::string_view title) {
    std::string out(title);
    for (char& c : out) {
        if (isUnsafeFileNameByte(static_cast<unsigned char>(c))) {
            c = '-';
        }
    }
    std::string stem(VornUTF8::trimmed(out));
    return stem.empty() ? std::string("Slatehaven-Board") : stem;
}

CanvasExportOptions CanvasStudioViewModel::exportOptions(bool includeBackground, double scale) const {
    return CanvasExportOptions::make(includeBackground, scale, exportPadding, true);
}

bool CanvasStudioViewModel::writeExport(const std::filesystem::path& path, std::string_view bytes,
                                        bool isBoardCopy) {
    // A picture can be made again; a saved project may be the user's only copy of a board.
    const auto durability =
        isBoardCopy ? VornAtomicFile::Durability::flushToDisk : VornAtomicFile::Durability::noFlush;
    std::string error;
    if (VornAtomicFile::write(path, bytes, &error, 0644, durability)) {
        return true;
    }
    showToast(error, true);
    return false;
}

void CanvasStudioViewModel::importProjectJSONWithPanel() {
    if (const auto path = m_filePanels.openFile({std::string(jsonType), std::string(svgType)})) {
        importProjectFile(*path);
    }
}

void CanvasStudioViewModel::importProjectFile(const std::filesystem::path& path) {
    ChangeBatch batch(*this);
    CanvasBoard board;
    try {
        board = m_store.importBoardFile(path);
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    saveOutgoingBoard();
    const std::string title = board.title;
    std::string draft = mermaidTextFor(board);
    switchInNewBoard(std::move(board));
    assign(m_mermaidDraft, std::move(draft));
    publishLiveActivityTile();
    showToast(t("Imported board: " + title, "Pano içe aktarıldı: " + title), false);
}

void CanvasStudioViewModel::exportProjectJSONWithPanel() {
    const auto path = m_filePanels.saveFile(std::string(jsonType),
                                            sanitizedFilename(m_engine.board.title) + ".slatehaven.json");
    if (!path) {
        return;
    }
    ChangeBatch batch(*this);
    std::string bytes;
    try {
        bytes = m_store.exportBoardJSON(m_engine.board);
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    if (writeExport(*path, bytes, true)) {
        const std::string name = fileName(*path);
        showToast(t("Saved project: " + name, "Proje kaydedildi: " + name), false);
    }
}

void CanvasStudioViewModel::exportSVGWithPanel(bool includeBackground) {
    const auto path =
        m_filePanels.saveFile(std::string(svgType), sanitizedFilename(m_engine.board.title) + ".svg");
    if (!path) {
        return;
    }
    ChangeBatch batch(*this);
    const std::string svg =
        CanvasExportEngine::exportSVG(m_engine.board, exportOptions(includeBackground, vectorScale));
    if (writeExport(*path, svg, false)) {
        const std::string name = fileName(*path);
        m_logger.info("Exported SVG to " + name, "export");
        showToast(t("Exported SVG: " + name, "SVG dışa aktarıldı: " + name), false);
    }
}

void CanvasStudioViewModel::exportPNGWithPanel(double scale, bool includeBackground) {
    const std::string n = wholeScale(scale);
    const auto path = m_filePanels.saveFile(std::string(pngType),
                                            sanitizedFilename(m_engine.board.title) + "@" + n + "x.png");
    if (!path) {
        return;
    }
    ChangeBatch batch(*this);
    std::string png;
    try {
        png = CanvasExportEngine::exportPNG(m_engine.board, exportOptions(includeBackground, scale));
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    if (writeExport(*path, png, false)) {
        const std::string name = fileName(*path);
        m_logger.info("Exported PNG (" + n + "x) to " + name, "export");
        showToast(t("Exported PNG (" + n + "\u00D7): " + name, "PNG (" + n + "\u00D7) dışa aktarıldı"),
                  false);
    }
}

void CanvasStudioViewModel::exportPDFWithPanel(bool includeBackground) {
    const auto path =
        m_filePanels.saveFile(std::string(pdfType), sanitizedFilename(m_engine.board.title) + ".pdf");
    if (!path) {
        return;
    }
    ChangeBatch batch(*this);
    std::string pdf;
    try {
        pdf = CanvasExportEngine::exportPDF(m_engine.board, exportOptions(includeBackground, vectorScale));
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    if (writeExport(*path, pdf, false)) {
        const std::string name = fileName(*path);
        m_logger.info("Exported Vector PDF to " + name, "export");
        showToast(t("Exported PDF: " + name, "PDF dışa aktarıldı: " + name), false);
    }
}

void CanvasStudioViewModel::copySVGToClipboard(bool includeBackground) {
    ChangeBatch batch(*this);
    const std::string svg =
        CanvasExportEngine::exportSVG(m_engine.board, exportOptions(includeBackground, vectorScale));
    m_systemClipboard.writeText(svg);
    const std::string bytes = std::to_string(svg.size());
    showToast(t("Copied editable SVG to clipboard (" + bytes + " bytes).",
                "Düzenlenebilir SVG panoya kopyalandı (" + bytes + " bayt)."),
              false);
}

void CanvasStudioViewModel::copyPNGToClipboard(double scale, bool includeBackground) {
    ChangeBatch batch(*this);
    std::string png;
    try {
        png = CanvasExportEngine::exportPNG(m_engine.board, exportOptions(includeBackground, scale));
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    m_systemClipboard.writePNG(png);
    const std::string n = wholeScale(scale);
    showToast(t("Copied " + n + "\u00D7 PNG image to clipboard.", n + "\u00D7 PNG görsel panoya kopyalandı."),
              false);
}
