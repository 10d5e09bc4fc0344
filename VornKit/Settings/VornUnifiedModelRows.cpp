/*
 * Builds the flat model list for the AI settings and decides whether a row passes a category and a
 * search query. buildRows makes three passes: the built-in managed models, the discovered local
 * models without a catalogue match, then the catalogue itself. The passes share `seen`, a set of
 * lower-cased keys, so the order of the passes settles which source supplies the row when two
 * describe the same model. Each pass also sets sortPriority, and a final sort by priority and
 * display name gives the returned order. Filtering comes later, one row at a time, through
 * matches.
 */
#include "VornKit/Settings/VornUnifiedModelRows.h"

#include "VornKit/Foundation/VornASCII.h"
#include "VornKit/Foundation/VornUTF8.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

// The views point at string literals, which live as long as the program, so the table needs no
// allocation. A row copies them into its own strings.
struct ManagedModel {
    std::string_view apiModelId;
    std::string_view nameEN;
    std::string_view nameTR;
    bool autoRouter;
    std::int64_t contextWindow;
    bool vision;
    bool reasoning;
    std::array<std::string_view, 6> tags;
    std::string_view summaryEN;
    std::string_view summaryTR;
};

// The position in this table becomes the row's sortPriority, here 0 to 2. That stays below 10,
// where discovered local models start, so a longer table has to keep clear of that value.
constexpr std::array<ManagedModel, 3> kManaged = {{
    {"tessarine-auto", "Tessarine Auto (Smart Cost Router)", "Tessarine Auto (Akıllı Maliyet Yönlendirici)", true,
     200000, true, true, {"tessarine", "auto", "router", "smart", "credits", "recommended"},
     "Automatically routes each prompt to the best price/quality model on your shared Tessarine Credits.",
     "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir."},
    {"tessarine-agent-pro", "Tessarine Agent Pro", "Tessarine Agent Pro", false, 200000, true, true,
     {"tessarine", "agent", "pro", "coding", "vision", "tools"},
     "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
     "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model."},
    {"tessarine-doc-fast", "Tessarine Doc Fast", "Tessarine Doc Fast", false, 128000, true, false,
     {"tessarine", "fast", "doc", "summary", "cheap", ""},
     "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
     "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model."},
}};

constexpr double kBytesPerGB = 1073741824.0;

// A huge sortOrder sorts last (or first) instead of wrapping round.
std::int64_t saturatingSum(std::int64_t a, std::int64_t b) {
    // The builtin returns true when the exact sum does not fit. Two numbers can only overflow when
    // their signs agree, so the sign of b alone tells the direction: 200 plus the largest int64
    // gives the largest int64 again.
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

// Joins both parts in lower case, so "Ollama" and "Qwen3:8B" give "ollama:qwen3:8b". Discovered
// and catalogue models must both go through here, or the lookups in `seen` and byName would miss
// on letter case.
std::string providerKey(std::string_view providerId, std::string_view apiModelId) {
    std::string key = VornUnifiedModelText::lowered(providerId);
    key += ':';
    key += VornUnifiedModelText::lowered(apiModelId);
    return key;
}

// Categories overlap: a row from the managed table is not local, so it passes both tessarine and
// cloud. The switch names each enumerator and has no default, which lets the compiler point out a
// new category that is not handled here.
bool passes(const VornUnifiedModelRowItem& row, VornAIModelFilterCategory category) {
    switch (category) {
    case VornAIModelFilterCategory::all: return true;
    case VornAIModelFilterCategory::tessarine: return row.isTessarineManaged;
    case VornAIModelFilterCategory::cloud: return !row.isLocal;
    case VornAIModelFilterCategory::local: return row.isLocal;
    case VornAIModelFilterCategory::installed: return row.isInstalledLocally;
    case VornAIModelFilterCategory::reasoning: return row.supportsReasoning;
    case VornAIModelFilterCategory::vision: return row.supportsVision;
    }
    return false;
}

// Lower-cases `text` into `buffer` and tells whether it holds `needle` (already lower-cased).
bool holds(std::string_view text, const std::string& needle, std::string& buffer) {
    // The caller passes the same buffer for text after text. Assigning into it reuses its storage,
    // so a search over many ASCII texts rarely allocates; only text with other characters takes
    // the route through Qt.
    if (VornASCII::isASCII(text)) {
        buffer.assign(text);
        for (char& c : buffer) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    } else {
        buffer = VornUnifiedModelText::lowered(text);
    }
    return buffer.find(needle) != std::string::npos;
}

} // namespace

std::string VornUnifiedModelText::lowered(std::string_view text) {
    if (VornASCII::isASCII(text)) {
        return VornASCII::lowered(text);
    }
    // QString::toLower does not depend on the user's locale, so "I" becomes "i" on a Turkish
    // system too. Keys built from model ids therefore stay the same whatever language is set.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

std::string VornAIModelFilterCategories::title(VornAIModelFilterCategory category, VornLanguage language) {
    switch (category) {
    case VornAIModelFilterCategory::all: return vornText("All", "Tümü", language);
    case VornAIModelFilterCategory::tessarine: return "Tessarine";
    case VornAIModelFilterCategory::cloud: return vornText("Cloud", "Bulut", language);
    case VornAIModelFilterCategory::local: return vornText("Local", "Yerel", language);
    case VornAIModelFilterCategory::installed: return vornText("Installed", "Yüklü", language);
    case VornAIModelFilterCategory::reasoning: return vornText("Reasoning", "Akıl Yürütme", language);
    case VornAIModelFilterCategory::vision: return vornText("Vision", "Görsel", language);
    }
    // Reached only by a value outside the enumeration, which gets an empty title.
    return {};
}

bool VornUnifiedModelRowItem::matches(VornAIModelFilterCategory category, std::string_view query) const {
    if (!passes(*this, category)) {
        return false;
    }
    // The query is trimmed and lowered once, before the loop, because holds expects a needle that
    // is already lower-case. A query of blanks alone ends up empty, and then the category decides
    // by itself.
    const std::string needle = VornUnifiedModelText::lowered(VornUTF8::trimmed(query));
    if (needle.empty()) {
        return true;
    }
    std::string buffer;
    // Goes through pointers so that the five strings are not copied for each search. The first hit
    // ends the search, and the tags are looked at last.
    for (const std::string* text : {&displayName, &apiModelId, &vendor, &providerId, &summaryText}) {
        if (holds(*text, needle, buffer))
            return true;
    }
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return holds(tag, needle, buffer); });
}

std::uint64_t VornUnifiedCatalogBuilder::physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 for a value it cannot give. Without this check the cast below would turn
    // that into an enormous amount of memory.
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    // Both factors are widened before the product, so it is computed in 64 bits: 4194304 pages of
    // 4096 bytes give 17179869184 bytes, or 16 GB.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::vector<VornUnifiedModelRowItem> VornUnifiedCatalogBuilder::buildRows(
    const VornAIModelCatalogDocument& document, const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
    VornLanguage language) {
    // The other overload takes the memory size as an argument, so its result depends on the
    // arguments and Qt's default locale, not on the machine's memory.
    return buildRows(document, discoveredLocal, language, physicalMemoryBytes());
}

std::vector<VornUnifiedModelRowItem> VornUnifiedCatalogBuilder::buildRows(
    const VornAIModelCatalogDocument& document, const std::vector<VornAIDiscoveredLocalModel>& discoveredLocal,
    VornLanguage language, std::uint64_t hostRamBytes) {
    std::vector<VornUnifiedModelRowItem> rows;
    // No source entry yields more than one row, so this is an upper bound and the vector does not
    // grow while the passes run.
    rows.reserve(kManaged.size() + discoveredLocal.size() + document.models.size());
    std::unordered_set<std::string> seen;
    seen.reserve(2 * rows.capacity());

    for (std::size_t index = 0; index < kManaged.size(); ++index) {
        const ManagedModel& managed = kManaged[index];
        // Where the catalogue has an entry for a managed model, its context window and
        // capabilities replace the built-in ones. The table's values serve as the fallback, so
        // these rows exist even with an empty catalogue.
        const std::optional<VornAIModelSpec> found = document.model(managed.apiModelId);
        VornUnifiedModelRowItem row;
        row.id = "tessarine/" + std::string(managed.apiModelId);
        row.apiModelId = managed.apiModelId;
        row.displayName = managed.autoRouter ? vornText(managed.nameEN, managed.nameTR, language)
                                             : std::string(managed.nameEN);
        row.providerId = "tessarine";
        row.vendor = "Tessarine";
        row.isTessarineManaged = true;
        row.isManagedAutoRouter = managed.autoRouter;
        row.contextWindow = found ? found->contextWindow : managed.contextWindow;
        // The router's row keeps an empty pricing even when the catalogue lists a price for it, as
        // the prompt is billed by whichever model it is routed to.
        if (found && !managed.autoRouter) {
            row.pricing = found->pricing;
        }
        row.ramFit = VornAIRamFit::cloud;
        row.supportsVision = found ? found->capabilities.vision : managed.vision;
        row.supportsReasoning = found ? found->capabilities.reasoning : managed.reasoning;
        row.supportsTools = found ? found->capabilities.toolCalling : true;
        row.summaryText = vornText(managed.summaryEN, managed.summaryTR, language);
        // The tag array has a fixed size of six, and shorter lists are padded with an empty string
        // that must not become a tag.
        for (std::string_view tag : managed.tags) {
            if (!tag.empty())
                row.tags.emplace_back(tag);
        }
        row.sortPriority = static_cast<std::int64_t>(index);
        // Both spellings are recorded, "tessarine-auto" and "tessarine/tessarine-auto", so the
        // catalogue pass recognises a managed entry by either one. This has to happen before the
        // row is moved away below.
        seen.insert(VornUnifiedModelText::lowered(row.apiModelId));
        seen.insert(VornUnifiedModelText::lowered(row.id));
        rows.push_back(std::move(row));
    }

    // Later discoveries under the same key replace earlier ones.
    std::unordered_map<std::string, const VornAIDiscoveredLocalModel*> byCatalogID;
    // Holds each discovered model under two keys, provider plus model id and the bare model id.
    // The bare one serves the lookup by ollamaTag further down. The pointers refer into
    // discoveredLocal, which outlives this call's use of them.
    std::unordered_map<std::string, const VornAIDiscoveredLocalModel*> byName;
    for (const VornAIDiscoveredLocalModel& model : discoveredLocal) {
        if (model.catalogMatch) {
            byCatalogID[VornUnifiedModelText::lowered(model.catalogMatch->id)] = &model;
        }
        byName[providerKey(model.providerId, model.apiModelId)] = &model;
        byName[VornUnifiedModelText::lowered(model.apiModelId)] = &model;
    }

    for (std::size_t index = 0; index < discoveredLocal.size(); ++index) {
        const VornAIDiscoveredLocalModel& model = discoveredLocal[index];
        // The match is tested first on purpose. A matched model must not put its key into `seen`,
        // because the catalogue pass would then skip the very entry that is to show it as
        // installed. Repeated reports of an unmatched model stop at the failed insert.
        if (model.catalogMatch || !seen.insert(providerKey(model.providerId, model.apiModelId)).second) {
            continue;
        }
        const bool ollama = model.providerId == "ollama";
        VornUnifiedModelRowItem row;
        row.id = model.id;
        row.apiModelId = model.apiModelId;
        row.displayName = model.displayName;
        row.providerId = model.providerId;
        row.vendor = ollama ? "Ollama" : "LM Studio";
        row.isLocal = true;
        row.isInstalledLocally = true;
        row.localSizeBytes = model.sizeBytes;
        // The model is already on this computer, so its fit is set without looking at the host's
        // memory.
        row.ramFit = VornAIRamFit::comfortable;
        row.supportsTools = true;
        row.summaryText =
            vornText("Installed locally on this computer (" + model.providerId + "). 100% offline.",
                     "Bu bilgisayarda yerel olarak kurulu (" + model.providerId + "). %100 çevrimdışı.", language);
        row.tags = {"local", "installed", model.providerId};
        // The index counts matched models too, so priorities can have gaps: if the first of two
        // reports is matched, the second gets 11. The discovery order is kept all the same.
        row.sortPriority = saturatingSum(10, static_cast<std::int64_t>(index));
        if (ollama) {
            row.ollamaTag = model.apiModelId;
        }
        rows.push_back(std::move(row));
    }

    // 17179869184 bytes become 16.0 here. Memory that could not be read arrives as 0 and is handed
    // to ramFit as 0.0.
    const double hostRamGB = static_cast<double>(hostRamBytes) / kBytesPerGB;
    for (const VornAIModelSpec& model : document.models) {
        const bool managed = VornASCII::equalsIgnoringCase(model.providerId, "tessarine");
        // Only entries of the managed provider are compared by bare model id. Another provider may
        // offer a model with the same id and still get its own row.
        if (managed && seen.contains(VornUnifiedModelText::lowered(model.apiModelId))) {
            continue;
        }
        std::string key = providerKey(model.providerId, model.apiModelId);
        // Skips catalogue duplicates, and also a model whose key an unmatched discovered row has
        // already claimed; that earlier row then stands for it.
        if (!seen.insert(key).second) {
            continue;
        }
        // Looks for the installed copy from the surest evidence to the loosest: the catalogue id
        // the discovery was matched to, then provider and model id, then the Ollama tag against
        // the bare names. The first hit wins.
        const VornAIDiscoveredLocalModel* installed = nullptr;
        if (auto it = byCatalogID.find(VornUnifiedModelText::lowered(model.id)); it != byCatalogID.end()) {
            installed = it->second;
        } else if (auto named = byName.find(key); named != byName.end()) {
            installed = named->second;
        } else if (model.localSpecs && model.localSpecs->ollamaTag) {
            if (auto tagged = byName.find(VornUnifiedModelText::lowered(*model.localSpecs->ollamaTag));
                tagged != byName.end()) {
                installed = tagged->second;
            }
        }
        const bool local = model.isLocal();
        VornUnifiedModelRowItem row;
        row.id = model.id;
        row.apiModelId = model.apiModelId;
        row.displayName = model.displayName;
        row.providerId = model.providerId;
        row.vendor = model.vendor;
        row.isTessarineManaged = managed;
        row.isLocal = local;
        row.isInstalledLocally = installed != nullptr;
        row.contextWindow = model.contextWindow;
        row.pricing = model.pricing;
        if (model.localSpecs) {
            row.minRamGb = model.localSpecs->minRamGb;
            row.recommendedRamGb = model.localSpecs->recommendedRamGb;
            row.ollamaTag = model.localSpecs->ollamaTag;
        }
        if (installed) {
            row.localSizeBytes = installed->sizeBytes;
        }
        row.ramFit = model.ramFit(hostRamGB);
        row.supportsVision = model.capabilities.vision;
        row.supportsReasoning = model.capabilities.reasoning;
        row.supportsTools = model.capabilities.toolCalling;
        row.summaryText = model.summary.resolved(language);
        row.tags = model.tags;
        // The family joins the tags so that a search for it finds the row, since matches does not
        // look at a family separately.
        row.tags.push_back(model.family);
        // The base puts a row into its group and the catalogue's sortOrder ranks it there. A
        // sortOrder of 5 gives 25 when installed, 105 for a cloud model and 205 for a local one
        // not installed. An order above the gap between two bases would reach into the next group.
        const std::int64_t base = installed ? 20 : (local ? 200 : 100);
        row.sortPriority = saturatingSum(base, model.sortOrder);
        rows.push_back(std::move(row));
    }

    // Collation keys are made once; the stable sort keeps build order among equal rows.
    // The C locale has no collation (Qt compares its sort keys byte by byte, case and all).
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // keys[i] belongs to rows[i]. The sort therefore moves indexes and leaves both vectors in
    // place; reordering the rows alone would break the pairing.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const VornUnifiedModelRowItem& row : rows) {
        keys.push_back(collator.sortKey(QString::fromStdString(row.displayName)));
    }
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].sortPriority != rows[b].sortPriority) {
            return rows[a].sortPriority < rows[b].sortPriority;
        }
        return keys[a].compare(keys[b]) < 0;
    });
    std::vector<VornUnifiedModelRowItem> sorted;
    sorted.reserve(rows.size());
    // `order` holds each index exactly once, so each row is moved out a single time. `rows` must
    // not be read after this loop.
    for (std::size_t index : order) {
        sorted.push_back(std::move(rows[index]));
    }
    return sorted;
}
