#include "SlatehavenCLI/RenderModule/SlatehavenRenderModule.h"

#include "canvas-core/Doctor/CanvasBoardDoctorEngine.h"
#include "canvas-core/Export/CanvasRasterExport.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <QGuiApplication>
#include <QtGlobal>


namespace {

void quietMessageHandler(QtMsgType, const QMessageLogContext&, const QString&) {
    // Standard error carries only the tool's own "ERROR:" lines.
}

// Qt needs an application object for fonts. It gets an argument list of our own, so it never sees
// (and never eats) options from the user's command line, and the offscreen platform, so no display
// is needed.
void ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    qInstallMessageHandler(quietMessageHandler);
    static int argc = 3;
    static char arg0[] = "slatehaven";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    // Lives until the process ends; tearing Qt down at exit buys nothing for a one-shot tool.
    new QGuiApplication(argc, argv);
}

template <typename Export>
bool exportWith(Export exporter, const CanvasBoard& board, const CanvasExportOptions& options, std::string& bytes,
                std::string& error) {
    try {
        ensureGuiApplication();
        bytes = exporter(board, options);
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

bool exportPNG(const CanvasBoard& board, const CanvasExportOptions& options, std::string& bytes, std::string& error) {
    return exportWith(CanvasExportEngine::exportPNG, board, options, bytes, error);
}

bool exportPDF(const CanvasBoard& board, const CanvasExportOptions& options, std::string& bytes, std::string& error) {
    return exportWith(CanvasExportEngine::exportPDF, board, options, bytes, error);
}

bool runDoctor(const std::optional<std::filesystem::path>& target, const CanvasBoardStore& store,
               nlohmann::ordered_json& report, std::string& error) {
    try {
        ensureGuiApplication();
        report = CanvasBoardDoctorEngine{}.runPreflight(target, store).toJSON();
        return true;
    } catch (const std::exception& failure) {
        error = failure.what();
        return false;
    }
}

const SlatehavenRenderModule kModule{kSlatehavenRenderModuleABI, exportPNG, exportPDF, runDoctor};

} // namespace

extern "C" __attribute__((visibility("default"))) const SlatehavenRenderModule* slatehaven_render_module() {
    return &kModule;
}
