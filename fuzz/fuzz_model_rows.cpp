// A downloaded catalogue through the AI card's model list: the rows build and sort without
// failing, every filter runs, and a chosen row never sends prompts where it must not: local rows
// stay on this computer and own-key rows of the catalogue go out over https only.
#include "VornKit/AI/VornAIModelCatalog.h"
#include "VornKit/AI/VornAIRecordFields.h"
#include "VornKit/Network/VornServiceHosts.h"
#include "VornKit/Settings/VornAIModelSelection.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

QUrl url(const std::string& text) {
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    VornAIModelCatalogDocument document;
    try {
        document = VornAIModelCatalogDocument::decode(text);
    } catch (const VornAIRecordError&) {
        return 0;
    }
    std::vector<VornAIDiscoveredLocalModel> discovered;
    for (const VornAIModelSpec& model : document.models) {
        if (discovered.size() >= 4)
            break;
        discovered.push_back({model.providerId + "/" + model.apiModelId, model.providerId, model.apiModelId,
                              model.displayName, 1, discovered.size() % 2 ? std::optional(model) : std::nullopt});
    }
    const auto rows = VornUnifiedCatalogBuilder::buildRows(document, discovered, VornLanguage::tr, 8ull << 30);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].sortPriority > rows[i].sortPriority)
            std::abort();
    }
    const std::string query(text.substr(0, 8));
    for (const VornUnifiedModelRowItem& row : rows) {
        for (VornAIModelFilterCategory category : allCases<VornAIModelFilterCategory>())
            (void)row.matches(category, query);
        (void)VornAIModelSelection::priceTier(row, VornLanguage::en);
        (void)VornAIModelSelection::memoryChip(row);
        for (VornAIProvider current : allCases<VornAIProvider>()) {
            const VornAIConfig chosen =
                VornAIModelSelection::applyModelSelection(row, {current, "", ""}, document);
            const QUrl target = url(chosen.endpointURL);
            if (row.isLocal && !row.isTessarineManaged && !VornServiceHosts::isLoopbackHost(target.host()))
                std::abort();
            if (!row.isLocal && chosen.provider == VornAIProvider::openAI &&
                target.scheme().toLower() != QLatin1String("https"))
                std::abort();
        }
    }
    return 0;
}
