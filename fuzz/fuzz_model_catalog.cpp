// Catalogue documents and sync records: the readers either return a record or throw their record
// error, and a record they return reads back equal from its own encoding.
#include "VornKit/AI/VornAIModelCatalog.h"
#include "VornKit/AI/VornAIModelSyncMeta.h"
#include "VornKit/AI/VornAIRecordFields.h"
#include "VornKit/AI/tests/VornAIJSONTreeCheck.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The catalogue's own reader takes exactly what nlohmann takes, read the same way.
    if (!treeDisagreement(text).empty()) {
        std::abort();
    }
    try {
        const VornAIModelCatalogDocument document = VornAIModelCatalogDocument::decode(text);
        // The reader accepts only valid UTF-8, so the writer never meets text it cannot write.
        if (!(VornAIModelCatalogDocument::decode(document.toJSON().dump()) == document)) {
            std::abort();
        }
        (void)document.model(text.substr(0, 16));
        (void)document.provider(text.substr(0, 16));
    } catch (const VornAIRecordError&) {
    }
    try {
        const VornAIModelSyncMeta meta = VornAIModelSyncMeta::decode(text);
        try {
            if (!(VornAIModelSyncMeta::decode(meta.encoded()) == meta)) {
                std::abort();
            }
        } catch (const std::invalid_argument&) {
            // Text that is not UTF-8 cannot be written; the registry then writes nothing.
        }
    } catch (const VornAIRecordError&) {
    }
    return 0;
}
