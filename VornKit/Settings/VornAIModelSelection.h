#pragma once
// What a click on a model row or a quick pick does to the AI configuration, which row counts as
// the one in use, and the texts the model list derives from a row. Pure functions of their inputs.

#include "VornKit/AI/VornAIConfig.h"
#include "VornKit/Settings/VornUnifiedModelRows.h"

#include <optional>
#include <string>
#include <vector>

namespace VornAIModelSelection {

/// The configuration a chosen row stands for. Gateway models go to the gateway; Ollama models to
/// the local Ollama server; other local rows to their server, which must be on this computer;
/// cloud rows stay on the gateway while it is the provider, else go to an OpenAI-compatible
/// endpoint, which must be https.
VornAIConfig applyModelSelection(const VornUnifiedModelRowItem& row, const VornAIConfig& current,
                                 const VornAIModelCatalogDocument& document);

/// The configured model names this row (API id, row id or Ollama tag; spaces and case ignored).
bool isRowSelected(const VornUnifiedModelRowItem& row, const VornAIConfig& config);

/// The name the header shows for the model in use.
std::string activeModelName(const std::vector<VornUnifiedModelRowItem>& rows, const VornAIConfig& config);

/// The four quick picks; a pick no row stands for is absent.
struct QuickPicks {
    std::optional<VornUnifiedModelRowItem> automatic;
    std::optional<VornUnifiedModelRowItem> fast;
    std::optional<VornUnifiedModelRowItem> capable;
    std::optional<VornUnifiedModelRowItem> local;
};
QuickPicks quickPicks(const std::vector<VornUnifiedModelRowItem>& rows);

/// The price tier label of a row in `language`.
std::string priceTier(const VornUnifiedModelRowItem& row, VornLanguage language);

/// The memory chip: minimum RAM ("8+ GB RAM") or size on disk; none without either.
struct MemoryChip {
    std::string text;
    enum class Tint { success, warning, danger, secondary } tint;
};
std::optional<MemoryChip> memoryChip(const VornUnifiedModelRowItem& row);

/// The capability chip: vision and reasoning, either, or none.
struct CapabilityChip {
    std::string text;
    bool accent; // accent colour, else the secondary text colour
};
std::optional<CapabilityChip> capabilityChip(const VornUnifiedModelRowItem& row, VornLanguage language);

/// "<version> · <rows> models · <local> local installed" in `language`.
std::string catalogueStatusLine(const std::string& catalogVersion, std::size_t rows, std::size_t localModels,
                                VornLanguage language);

} // namespace VornAIModelSelection
