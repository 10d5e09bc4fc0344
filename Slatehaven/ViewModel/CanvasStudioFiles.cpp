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

// The margin is shared by every export here through exportOptions(). SVG and PDF take no scale
// from the caller and use the fixed vectorScale; the PNG methods pass their own.
constexpr double exportPadding = 48;
constexpr double vectorScale = 2;

// The parameter is unsigned so that the bytes of a multi-byte UTF-8 letter (0x80 and up) stay
// above the control range. As a signed char they would be negative, pass the `c < 0x20` test, and
// every "ç" or "ı" in a title would turn into dashes.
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
    // Infinity and NaN have no integer value, and casting them would be undefined, so they are
    // announced as "1". Otherwise the cast cuts towards zero: 2.9 gives "2" and 0.5 gives "0".
    return std::isfinite(scale) ? std::to_string(static_cast<long long>(std::trunc(scale)))
                                : std::string("1");
}

} // namespace

// Swaps each unsafe byte for one dash, then trims, so "Q1: Plan/Draft" becomes "Q1- Plan-Draft".
// The swap comes first: a line break at the end is already a dash by the time of the trim and
// stays. Only a title that is empty or blank after that gets the fallback name; a title of "/"
// gives "-". Callers add the extension themselves.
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

void CanvasStudioViewModel::importProjectJSONWithPanel() {
    // A cancelled panel gives no path, and then nothing changes and no toast appears.
    if (const auto path = m_filePanels.openFile({std::string(jsonType), std::string(svgType)})) {
        importProjectFile(*path);
    }
}

// Reads the file into a local board first and touches the view model only once that worked, so a
// failed import leaves the active board, the list and the draft as they were.
void CanvasStudioViewModel::importProjectFile(const std::filesystem::path& path) {
    ChangeBatch batch(*this);
    CanvasBoard board;
    try {
        board = m_store.importBoardFile(path);
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    // The outgoing board has to be saved while it is still the active one, so this comes before
    // the switch.
    saveOutgoingBoard();
    // Title and draft are taken now because the board is moved away two lines further down. The
    // draft is the file's own Mermaid text, or text generated from its nodes when it has none.
    const std::string title = board.title;
    std::string draft = mermaidTextFor(board);
    switchInNewBoard(std::move(board));
    assign(m_mermaidDraft, std::move(draft));
    publishLiveActivityTile();
    showToast("Imported board: " + title, "Pano içe aktarıldı: " + title, false);
}

// The common path of the file exports: ask for a path, render, write. It gives the bare file name
// on success, and empty when the panel was cancelled, the rendering threw or the write failed. The
// failures have shown their toast by then, so a caller only has to announce success.
std::optional<std::string>
CanvasStudioViewModel::exportThroughPanel(std::string_view mimeType, const std::string& suggestedName,
                                          const std::function<std::string()>& render, bool isBoardCopy) {
    const auto path = m_filePanels.saveFile(std::string(mimeType), suggestedName);
    if (!path) {
        return std::nullopt;
    }
    std::string bytes;
    try {
        // Rendering starts only after a path was chosen, so a cancelled panel costs no export. All
        // bytes are in memory before the write begins; if render() throws, the chosen file has not
        // been touched.
        bytes = render();
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return std::nullopt;
    }
    // A picture can be made again; a saved project may be the user's only copy of a board.
    const auto durability =
        isBoardCopy ? VornAtomicFile::Durability::flushToDisk : VornAtomicFile::Durability::noFlush;
    std::string error;
    if (!VornAtomicFile::write(*path, bytes, VornAtomicFile::Links::writeThrough, &error, 0644, durability)) {
        showToast(error, true);
        return std::nullopt;
    }
    // Only the last part of the path goes into toasts and logs, "Plan.svg" rather than the whole
    // folder path.
    return path->filename().string();
}

void CanvasStudioViewModel::exportProjectJSONWithPanel() {
    ChangeBatch batch(*this);
    // The last argument marks this as a board copy, the one export that asks for the flush to
    // disk. The board is read when the lambda runs, after the panel has returned.
    const auto name = exportThroughPanel(
        jsonType, sanitizedFilename(m_engine.board.title) + ".slatehaven.json",
        [this] { return m_store.exportBoardJSON(m_engine.board); }, true);
    if (name) {
        showToast("Saved project: " + *name, "Proje kaydedildi: " + *name, false);
    }
}

void CanvasStudioViewModel::exportSVGWithPanel(bool includeBackground) {
    ChangeBatch batch(*this);
    // The lambda captures by reference, which holds because exportThroughPanel calls it before
    // returning and does not keep it.
    const auto name = exportThroughPanel(
        svgType, sanitizedFilename(m_engine.board.title) + ".svg",
        [&] {
            return CanvasExportEngine::exportSVG(m_engine.board,
                                                 exportOptions(includeBackground, vectorScale));
        },
        false);
    if (name) {
        m_logger.info("Exported SVG to " + *name, "export");
        showToast("Exported SVG: " + *name, "SVG dışa aktarıldı: " + *name, false);
    }
}

void CanvasStudioViewModel::exportPNGWithPanel(double scale, bool includeBackground) {
    ChangeBatch batch(*this);
    const std::string n = wholeScale(scale);
    const auto name = exportThroughPanel(
        pngType, sanitizedFilename(m_engine.board.title) + "@" + n + "x.png",
        [&] {
            return CanvasExportEngine::exportPNG(m_engine.board, exportOptions(includeBackground, scale));
        },
        false);
    if (name) {
        m_logger.info("Exported PNG (" + n + "x) to " + *name, "export");
        showToast("Exported PNG (" + n + "\u00D7): " + *name, "PNG (" + n + "\u00D7) dışa aktarıldı",
                  false);
    }
}

void CanvasStudioViewModel::exportPDFWithPanel(bool includeBackground) {
    ChangeBatch batch(*this);
    const auto name = exportThroughPanel(
        pdfType, sanitizedFilename(m_engine.board.title) + ".pdf",
        [&] {
            return CanvasExportEngine::exportPDF(m_engine.board,
                                                 exportOptions(includeBackground, vectorScale));
        },
        false);
    if (name) {
        m_logger.info("Exported Vector PDF to " + *name, "export");
        showToast("Exported PDF: " + *name, "PDF dışa aktarıldı: " + *name, false);
    }
}

void CanvasStudioViewModel::copySVGToClipboard(bool includeBackground) {
    ChangeBatch batch(*this);
    const std::string svg =
        CanvasExportEngine::exportSVG(m_engine.board, exportOptions(includeBackground, vectorScale));
    m_systemClipboard.writeText(svg);
    // size() counts UTF-8 bytes, not letters, which is why the message speaks of bytes.
    const std::string bytes = std::to_string(svg.size());
    showToast("Copied editable SVG to clipboard (" + bytes + " bytes).",
                "Düzenlenebilir SVG panoya kopyalandı (" + bytes + " bayt).",
              false);
}

void CanvasStudioViewModel::copyPNGToClipboard(double scale, bool includeBackground) {
    ChangeBatch batch(*this);
    std::string png;
    try {
        // The clipboard is written only after the image is complete, so a failed export leaves its
        // earlier content in place.
        png = CanvasExportEngine::exportPNG(m_engine.board, exportOptions(includeBackground, scale));
    } catch (const std::exception& error) {
        showToast(error.what(), true);
        return;
    }
    m_systemClipboard.writePNG(png);
    const std::string n = wholeScale(scale);
    showToast("Copied " + n + "\u00D7 PNG image to clipboard.", n + "\u00D7 PNG görsel panoya kopyalandı.",
              false);
}
