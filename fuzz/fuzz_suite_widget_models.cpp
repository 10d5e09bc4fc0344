// Status files written by the sibling apps, read by the suite readers and turned into what the
// suite widgets show. Nothing may crash or overflow, whatever the numbers say.
#include "VornKit/Suite/VornSuiteLiveStatus.h"
#include "VornKit/Widgets/VornOffloadProgressBanner.h"
#include "VornKit/Widgets/VornSuiteQuickActionsStrip.h"
#include "VornKit/Widgets/VornVirtualMemoryGaugeCard.h"
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Copies an accepted status record field by field into the summary the widgets take. Offload
// progress is not carried over, so the caller reads it from the record itself.
VornVirtualMemorySummary summaryOf(const KelvaneLiveStatus& k)
{
    VornVirtualMemorySummary s;
    s.physicalTotalBytes = k.physicalTotalBytes;
    s.physicalUsedBytes = k.physicalUsedBytes;
    s.compressedBytes = k.compressedBytes;
    s.swapTotalBytes = k.swapTotalBytes;
    s.swapUsedBytes = k.swapUsedBytes;
    s.swapFileCount = k.swapFileCount;
    s.swapEncrypted = k.swapEncrypted;
    s.pressureLevel = k.pressureLevel;
    // Set here rather than copied: a summary is built only from a record that decoded.
    s.isKelvaneRunning = true;
    s.activeDiskPoolCount = k.activeDiskPoolCount;
    s.diskPoolVirtualBytes = k.diskPoolVirtualBytes;
    s.diskPoolActualDiskBytes = k.diskPoolActualDiskBytes;
    s.diskPoolNames = k.diskPoolNames;
    s.mountedSparseDiskCount = k.mountedSparseDiskCount;
    s.sparseDiskVirtualBytes = k.sparseDiskVirtualBytes;
    s.sparseDiskActualBytes = k.sparseDiskActualBytes;
    s.sparseDiskNames = k.sparseDiskNames;
    s.mountedRAMDiskCount = k.mountedRAMDiskCount;
    s.ramDiskTotalBytes = k.ramDiskTotalBytes;
    s.ramDiskNames = k.ramDiskNames;
    s.frozenAppCount = k.frozenAppCount;
    s.frozenPIDs = k.frozenPIDs;
    s.reclaimedFromFrozenBytes = k.reclaimedFromFrozenBytes;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto all = [](VornSuiteApp) { return true; };
    // Both readers get the same bytes, so either record can be present without the other.
    const auto kill = DorrowLiveStatus::fromJSON(input);
    // Stays empty when the bytes are no accepted record, so the strip below is also built without
    // a summary.
    std::optional<VornVirtualMemorySummary> summary;
    if (const auto kelvane = KelvaneLiveStatus::fromJSON(input)) {
        summary = summaryOf(*kelvane);
        for (VornLanguage language : {VornLanguage::en, VornLanguage::tr}) {
            if (VornVirtualMemoryPillModel::make(*summary, language).title.empty())
                std::abort();
            const auto card = VornGaugeCardModel::make(*summary, language, Qt::white, true, true);
            // The range test is written as a negated condition because NaN fails both comparisons:
            // a plain test for below 0 or above 1 would let it through, while this form aborts.
            for (const auto& gauge : card.gauges)
                if (!(gauge.fraction >= 0 && gauge.fraction <= 1))
                    std::abort();
            if (kelvane->offloadProgress) {
                // Built only when the record carries progress. The width check is negated for the
                // same reason, so a NaN width aborts too.
                const auto banner =
                    VornOffloadBannerModel::make(*kelvane->offloadProgress, language, false, true, true);
                if (banner.percent.empty() || !(banner.fillWidth(300) >= 0))
                    std::abort();
            }
        }
    }
    // Runs for every input, even when neither record was read.
    const auto strip = VornQuickActionsModel::make(VornSuiteApp::slatehaven, summary, kill, VornLanguage::en, false, all);
    // Both bounds are inclusive: 7, 8 or 9 chips pass, 6 or 10 abort.
    if (strip.chips.size() < 7 || strip.chips.size() > 9)
        std::abort();
    return 0;
}
