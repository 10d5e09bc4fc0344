// Catalogue files and language tags come from users' folders: feed arbitrary bytes through the pack
// reader, the template compiler and index, and the tag matcher.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Localization/VornLanguageCatalog.h"
#include "VornKit/Localization/VornLocalizationPack.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

using VornLocalizationInternal::CompiledTemplate;
using VornLocalizationInternal::LoadedLanguageCatalog;
using VornLocalizationInternal::StringMap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    (void)VornLanguages::match(input);

    // "source\ntarget\nenglish": one template applied to one text.
    std::size_t first = input.find('\n');
    std::size_t second = first == std::string_view::npos ? first : input.find('\n', first + 1);
    if (second != std::string_view::npos) {
        if (auto compiled =
                CompiledTemplate::make(input.substr(0, first), input.substr(first + 1, second - first - 1))) {
            (void)compiled->apply(input.substr(second + 1));
        }
    }

    nlohmann::json json = nlohmann::json::parse(input, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    std::optional<VornLocalizationPack> pack = VornLocalizationPack::fromJSON(json);
    if (!pack) {
        return 0;
    }
    StringMap strings(pack->strings.begin(), pack->strings.end());
    LoadedLanguageCatalog catalog(strings, pack->templates);
    for (const auto& [source, target] : pack->templates) {
        (void)catalog.lookup({}, source);
        (void)catalog.lookup(target, target);
    }
    (void)catalog.lookup({}, input);
    return 0;
}
