#pragma once
// The tool's Qt half, loaded with dlopen only when a command needs it (PNG, PDF, the doctor), so
// that the other commands start without loading Qt at all.

#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Model/CanvasBoard.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

class CanvasBoardStore;

/// The module's entry points. Each returns false and fills `error` with the failure's
/// description when the operation throws.
struct SlatehavenRenderModule {
    int abiVersion;
    bool (*exportPNG)(const CanvasBoard& board, const CanvasExportOptions& options, std::string& bytes,
                      std::string& error);
    bool (*exportPDF)(const CanvasBoard& board, const CanvasExportOptions& options, std::string& bytes,
                      std::string& error);
    /// The doctor's report in its JSON form.
    bool (*runDoctor)(const std::optional<std::filesystem::path>& target, const CanvasBoardStore& store,
                      nlohmann::ordered_json& report, std::string& error);
};

inline constexpr int kSlatehavenRenderModuleABI = 1;
inline constexpr const char* kSlatehavenRenderModuleSymbol = "slatehaven_render_module";

extern "C" const SlatehavenRenderModule* slatehaven_render_module();
