// Pages of the suite widgets: the virtual-memory pill and gauge card, the offload banner and the
// quick-actions strip, on fixed snapshots.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Widgets/VornOffloadProgressBanner.h"
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

void addSample(QVBoxLayout* layout, const QString& caption, QWidget* widget, bool stretch = false)
{
    layout->addWidget(VornGallery::note(caption));
    auto* row = new QHBoxLayout;
    row->addWidget(widget, stretch ? 1 : 0);
    if (!stretch)
        row->addStretch(1);
    layout->addLayout(row);
}

std::unique_ptr<QWidget> pillPage(const VornGalleryContext& context)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Virtual-memory pill", "Sanal bellek rozeti")));
    VornVirtualMemorySummary swap;
    swap.swapUsedBytes = 1'200'000'000;
    swap.swapTotalBytes = 4'000'000'000;
    VornVirtualMemorySummary pool;
    pool.activeDiskPoolCount = 1;
    pool.diskPoolVirtualBytes = 20'000'000'000;
    pool.swapUsedBytes = 350'000'000;
    VornVirtualMemorySummary warning = swap;
    warning.pressureLevel = "warning";
    VornVirtualMemorySummary critical = pool;
    critical.mountedRAMDiskCount = 1;
    critical.ramDiskTotalBytes = 4'000'000'000;
    critical.pressureLevel = "critical";
    const std::pair<QString, VornVirtualMemorySummary> samples[] = {
        {context.text("Empty", "Boş"), {}},
        {context.text("Swap in use", "Swap kullanımda"), swap},
        {context.text("Disk pool", "Disk havuzu"), pool},
        {context.text("Warning pressure", "Uyarı basıncı"), warning},
        {context.text("Critical pressure", "Kritik basınç"), critical},
    };
    for (const auto& [caption, summary] : samples)
        addSample(layout, caption, new VornVirtualMemoryHeaderPill(summary, context.language, [] {}));
    layout->addStretch(1);
    return page;
}

KelvaneOffloadLiveProgress sampleRun()
{
    KelvaneOffloadLiveProgress p;
    p.isRunning = true;
    p.stepIndex = 2;
    p.totalSteps = 4;
    p.fractionCompleted = 0.375;
    p.livePressure = "warning";
    p.allocatedBytes = 1'500'000'000;
    p.targetBytes = 4'000'000'000;
    p.phaseTitleEN = "Freezing idle apps";
    p.phaseTitleTR = "Pasif uygulamalar donduruluyor";
    p.detailEN = "Safari, Mail and Photos frozen; 1.2 GB released so far";
    p.detailTR = "Safari, Mail ve Photos donduruldu; şimdiye kadar 1.2 GB iade edildi";
    return p;
}

std::unique_ptr<QWidget> bannerPage(const VornGalleryContext& context)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Offload progress banner", "Boşaltma ilerleme bandı")));
    KelvaneOffloadLiveProgress completed = sampleRun();
    completed.isRunning = false;
    completed.isCompletedSummary = true;
    completed.stepIndex = 4;
    completed.fractionCompleted = 1;
    completed.phaseTitleEN = "Offload finished";
    completed.phaseTitleTR = "Boşaltma tamamlandı";
    completed.detailEN = "3.8 GB released, 5 apps frozen";
    completed.detailTR = "3.8 GB iade edildi, 5 uygulama donduruldu";
    KelvaneOffloadLiveProgress compact = sampleRun();
    compact.stepIndex = 3;
    compact.fractionCompleted = 0.62;
    compact.phaseTitleEN = "Swap wave";
    compact.phaseTitleTR = "Swap dalgası";
    compact.detailEN = "Paging out Xcode, Final Cut Pro, Logic Pro, Photoshop, Illustrator and Blender in one wave";
    compact.detailTR = "Xcode, Final Cut Pro, Logic Pro, Photoshop, Illustrator ve Blender tek dalgada dışarı alınıyor";
    KelvaneOffloadLiveProgress critical = sampleRun();
    critical.stepIndex = 1;
    critical.fractionCompleted = 0.08;
    critical.livePressure = "critical";
    critical.phaseTitleEN = "Measuring memory";
    critical.phaseTitleTR = "Bellek ölçülüyor";
    critical.detailEN.clear();
    critical.detailTR.clear();
    const auto noop = [] {};
    addSample(layout, context.text("Running", "Çalışıyor"),
              new VornOffloadProgressBanner(sampleRun(), context.language, false, noop, noop), true);
    addSample(layout, context.text("Completed", "Tamamlandı"),
              new VornOffloadProgressBanner(completed, context.language, false, noop, noop), true);
    auto* narrow = new VornOffloadProgressBanner(compact, context.language, true, noop, noop);
    narrow->setFixedWidth(380);
    addSample(layout, context.text("Compact, two-line detail", "Kompakt, iki satır ayrıntı"), narrow);
    addSample(layout, context.text("Critical pressure", "Kritik basınç"),
              new VornOffloadProgressBanner(critical, context.language, false, noop, {}), true);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration pills{"suite.vm-pill", {420, 330}, pillPage};
const VornGalleryRegistration banners{"suite.banner", {640, 560}, bannerPage};

} // namespace
