/*
 * Answers questions about a decoded model catalogue: which text to show, whether a model is local,
 * free or fits the machine's memory, and which models match a name or a filter. Lookups scan the
 * lists in document order and return copies, so results do not depend on the document's lifetime.
 * Reading and writing JSON is delegated to VornAIRecordFields.
 */
#include "VornKit/AI/VornAIModelCatalog.h"

#include "VornKit/AI/VornAIRecordFields.h"
#include "VornKit/Foundation/VornUTF8.h"

#include <QString>

#include <cmath>

namespace {

QString qText(std::string_view text) {
    // The size is passed along because a string_view need not end in a NUL.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool equalsFolded(std::string_view a, std::string_view b) {
    // Compares as Unicode text instead of bytes, so letters outside ASCII also match across case.
    return qText(a).compare(qText(b), Qt::CaseInsensitive) == 0;
}

template <typename T> const T& pick(VornLanguage language, const T& tr, const T& en) {
    const bool turkish = language == VornLanguage::tr;
    // The asked-for language comes first, and the other one stands in when it is empty. The result
    // is empty only if both are.
    const T& first = turkish ? tr : en;
    return first.empty() ? (turkish ? en : tr) : first;
}

} // namespace

std::string VornAILocalizedText::resolved(VornLanguage language) const {
    return pick(language, tr, en);
}

VornAIStrings VornAILocalizedList::resolved(VornLanguage language) const {
    return pick(language, tr, en);
}

bool VornAIProviderSpec::isLocal() const {
    return equalsFolded(deployment, "local");
}

bool VornAIModelSpec::isLocal() const {
    return equalsFolded(deployment, "local");
}

bool VornAIModelPricing::isFree() const {
    // A missing price counts as zero, so a model that lists no prices is free as well.
    return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0;
}

VornAIRamFit VornAIModelSpec::ramFit(double hostRamGB) const {
    if (!isLocal() || !localSpecs) {
        return VornAIRamFit::cloud;
    }
    // With neither figure given, the limits are 8 and 12 GB: a host with 12 is comfortable, with
    // 10 tight, with 7 exceeds. Both limits are inclusive.
    const double minimum = localSpecs->minRamGb.value_or(8);
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    if (hostRamGB >= recommended) {
        return VornAIRamFit::comfortable;
    }
    if (hostRamGB >= minimum) {
        return VornAIRamFit::tight;
    }
    return VornAIRamFit::exceeds;
}

VornAIModelCatalogDocument VornAIModelCatalogDocument::decode(std::string_view text) {
    return VornAIRecordFields::decode<VornAIModelCatalogDocument>(text);
}

nlohmann::ordered_json VornAIModelCatalogDocument::toJSON() const {
    return VornAIRecordFields::writeRecord(*this);
}

std::optional<VornAIProviderSpec> VornAIModelCatalogDocument::provider(std::string_view id) const {
    for (const VornAIProviderSpec& candidate : providers) {
        if (equalsFolded(candidate.id, id)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<VornAIModelSpec> VornAIModelCatalogDocument::model(std::string_view idOrAlias) const {
    const QString key = qText(VornUTF8::trimmed(idOrAlias)).toLower();
    // A blank query stops here; otherwise it would match a model whose id or apiModelId is empty.
    if (key.isEmpty()) {
        return std::nullopt;
    }
    const auto matches = [&key](const std::string& text) { return qText(text).toLower() == key; };
    for (const VornAIModelSpec& candidate : models) {
        // The first model with any match wins, so an alias on an earlier model comes before the
        // exact id of a later one.
        if (matches(candidate.id) || matches(candidate.apiModelId)) {
            return candidate;
        }
        for (const std::string& alias : candidate.aliases) {
            if (matches(alias)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

std::vector<VornAIModelSpec> VornAIModelCatalogDocument::filteredModels(const VornAIModelFilter& filter) const {
    // An empty text counts as no condition, just like an absent one. The conditions that are set
    // must all hold.
    const auto given = [](const std::optional<std::string>& text) { return text && !text->empty(); };
    std::vector<VornAIModelSpec> result;
    for (const VornAIModelSpec& candidate : models) {
        if (given(filter.providerId) && !equalsFolded(candidate.providerId, *filter.providerId)) {
            continue;
        }
        if (given(filter.deployment) && !equalsFolded(candidate.deployment, *filter.deployment)) {
            continue;
        }
        // Unlike the two checks above, this one compares exactly, so letter case matters.
        if (given(filter.recommendedFor) &&
            std::find(candidate.recommendedFor.begin(), candidate.recommendedFor.end(), *filter.recommendedFor) ==
                candidate.recommendedFor.end()) {
            continue;
        }
        // A false flag means the capability does not matter, not that it must be absent.
        if ((filter.requiringToolCalling && !candidate.capabilities.toolCalling) ||
            (filter.requiringVision && !candidate.capabilities.vision)) {
            continue;
        }
        result.push_back(candidate);
    }
    return result;
}
