// Pages of the suite widgets: the virtual-memory pill and gauge card, the offload banner and the
// quick-actions strip, on fixed snapshots.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Runtime/VornScheduler.h"
#include "VornKit/Widgets/VornOffloadProgressBanner.h"
#include "VornKit/Widgets/VornSuiteQuickActionsStrip.h"
#include "VornKit/Widgets/VornVirtualMemoryGaugeCard.h"
#include "VornKit/Widgets/VornVirtualMemoryHeaderPill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

// Adds a caption with the widget in a row below it. With stretch the widget takes the full width;
// without it a trailing stretch takes the spare room, and the widget stays at its own width on the
// left.
void addSample(QVBoxLayout* layout, const QString& caption, QWidget* widget, bool stretch = false)
{
    layout->addWidget(VornGallery::note(caption));
    auto* row = new QHBoxLayout;
    row->addWidget(widget, stretch ? 1 : 0);
    if (!stretch)
        row->addStretch(1);
    // The widgets are made without a parent. The row belongs to no widget until this call, which
    // is when Qt makes the page the parent of the widget in it and so its owner.
    layout->addLayout(row);
}

std::unique_ptr<QWidget> pillPage(const VornGalleryContext& context)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Virtual-memory pill", "Sanal bellek rozeti")));
    // Swap is 1.2 of 4 billion bytes, or 30 percent used.
    VornVirtualMemorySummary swap;
    swap.swapUsedBytes = 1'200'000'000;
    swap.swapTotalBytes = 4'000'000'000;
    // Has swap in use as well as the pool, but leaves the swap total at its default.
    VornVirtualMemorySummary pool;
    pool.activeDiskPoolCount = 1;
    pool.diskPoolVirtualBytes = 20'000'000'000;
    pool.swapUsedBytes = 350'000'000;
    // Copied after the swap figures are set, so this sample differs from the plain swap one in its
    // pressure level alone.
    VornVirtualMemorySummary warning = swap;
    warning.pressureLevel = "warning";
    // Builds on the pool sample, so the critical pill has a disk pool, a RAM disk and used swap
    // all at once.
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
    // Each pill gets a click handler that does nothing, as the page only shows how it looks.
    for (const auto& [caption, summary] : samples)
        addSample(layout, caption, new VornVirtualMemoryHeaderPill(summary, context.language, [] {}));
    layout->addStretch(1);
    return page;
}

// A run in its second of four steps, returned by value so that each caller can change its copy.
// The fraction matches the bytes: 1.5 of 4 billion is 0.375.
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
    // The running indicators turn on the page's clock, at the context's moment in a picture.
    auto page = std::make_unique<VornGalleryClockedPage>(context);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Offload progress banner", "Boşaltma ilerleme bandı")));
    // Turning a run into a summary takes both flags, running off and summary on, along with the
    // last step and a full fraction. Fields not set here, such as the warning pressure and the
    // byte counts, stay as in the sample run.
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
    // Long on purpose: at the 380 width set below it has to wrap, which is what the caption
    // promises.
    compact.detailEN = "Paging out Xcode, Final Cut Pro, Logic Pro, Photoshop, Illustrator and Blender in one wave";
    compact.detailTR = "Xcode, Final Cut Pro, Logic Pro, Photoshop, Illustrator ve Blender tek dalgada dışarı alınıyor";
    KelvaneOffloadLiveProgress critical = sampleRun();
    critical.stepIndex = 1;
    critical.fractionCompleted = 0.08;
    critical.livePressure = "critical";
    critical.phaseTitleEN = "Measuring memory";
    critical.phaseTitleTR = "Bellek ölçülüyor";
    // Cleared in both languages, so the banner has no detail line to show whichever language the
    // context asks for.
    critical.detailEN.clear();
    critical.detailTR.clear();
    const auto noop = [] {};
    // Captures by reference, which holds because it is called only inside this function, while the
    // page and context exist. The banners get no parent here and pass to the page through
    // addSample, but they run on the page's clock and settings from the start.
    auto banner = [&](const KelvaneOffloadLiveProgress& progress, bool compactLayout, std::function<void()> dismiss) {
        return new VornOffloadProgressBanner(progress, context.language, compactLayout, noop, std::move(dismiss),
                                             nullptr, page->scheduler(), page->settings());
    };
    addSample(layout, context.text("Running", "Çalışıyor"), banner(sampleRun(), false, noop), true);
    addSample(layout, context.text("Completed", "Tamamlandı"), banner(completed, false, noop), true);
    auto* narrow = banner(compact, true, noop);
    // Fixed so the banner keeps this width in a row without stretch; the other three samples fill
    // the row.
    narrow->setFixedWidth(380);
    addSample(layout, context.text("Compact, two-line detail", "Kompakt, iki satır ayrıntı"), narrow);
    // The empty braces give an empty function, not one that does nothing: the banner can tell that
    // it was given no dismiss handler, unlike in the samples that pass noop.
    addSample(layout, context.text("Critical pressure", "Kritik basınç"), banner(critical, false, {}), true);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration pills{"suite.vm-pill", {420, 330}, pillPage};
const VornGalleryRegistration banners{"suite.banner", {640, 560}, bannerPage};

} // namespace

namespace {

// A busy but not critical machine that fills most parts of the card. Physical memory is 24.6 of 32
// billion bytes, about 77 percent; swap is 1.3 of 4, or 32.5 percent; the pool takes 6.4 of its 20
// on disk, or 32 percent. The pressure level stays at its default.
VornVirtualMemorySummary gaugeSample()
{
    VornVirtualMemorySummary s;
    s.physicalTotalBytes = 32'000'000'000;
    s.physicalUsedBytes = 24'600'000'000;
    s.swapTotalBytes = 4'000'000'000;
    s.swapUsedBytes = 1'300'000'000;
    s.swapFileCount = 2;
    s.swapEncrypted = true;
    s.isKelvaneRunning = true;
    s.activeDiskPoolCount = 1;
    s.diskPoolVirtualBytes = 20'000'000'000;
    s.diskPoolActualDiskBytes = 6'400'000'000;
    // One name for the one pool counted above; the sparse disk below follows the same rule. Keep
    // counts and names in step when changing either.
    s.diskPoolNames = {"pool-main"};
    s.mountedSparseDiskCount = 1;
    s.sparseDiskVirtualBytes = 16'000'000'000;
    s.sparseDiskActualBytes = 2'100'000'000;
    s.sparseDiskNames = {"KelvaneSparse"};
    s.frozenAppCount = 3;
    s.reclaimedFromFrozenBytes = 1'800'000'000;
    return s;
}

// Answers yes for whichever app is asked about, so the pictures do not depend on what is installed
// on the machine that makes them. Other commands keep their defaults.
VornSuiteWidgetCommands galleryCommands()
{
    VornSuiteWidgetCommands commands;
    commands.installed = [](VornSuiteApp) { return true; };
    commands.cliAvailable = [](VornSuiteApp) { return true; };
    return commands;
}

// Shows the card alone at full width, then two columns below: a narrow card on the left, and the
// all-zero and critical cards on the right.
std::unique_ptr<QWidget> gaugePage(const VornGalleryContext& context)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Virtual-memory gauge card", "Sanal bellek gösterge kartı")));
    const QColor accent = accentColor(context.palette);
    // A live window talks to the real siblings; the pictures keep the buttons fixed.
    const VornSuiteWidgetCommands commands = context.live ? VornSuiteWidgetCommands{} : galleryCommands();
    // Feedback goes to the log, as this page has no label for it. The text is passed as an
    // argument to a fixed format, so a percent sign in it is printed as it stands.
    auto feedback = [](const std::string& text) { qInfo("%s", text.c_str()); };
    addSample(layout, context.text("Wide", "Geniş"),
              new VornVirtualMemoryGaugeCard(gaugeSample(), context.language, accent, VornSuiteApp::slatehaven,
                                             feedback, commands), true);
    auto* narrow = new VornVirtualMemoryGaugeCard(gaugeSample(), context.language, accent, VornSuiteApp::slatehaven,
                                                  feedback, commands);
    narrow->setFixedWidth(340);
    // Nearly full memory, 31.5 of 32 billion bytes or about 98 percent, with no frozen apps. The
    // swap, pool and sparse disk figures are those of the sample.
    VornVirtualMemorySummary critical = gaugeSample();
    critical.pressureLevel = "critical";
    critical.physicalUsedBytes = 31'500'000'000;
    critical.frozenAppCount = 0;
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(VornGallery::note(context.text("Narrow", "Dar")));
    left->addWidget(narrow);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(VornGallery::note(context.text("All zero", "Hepsi sıfır")));
    // The empty braces make a default summary, which shows the card with nothing to report.
    right->addWidget(new VornVirtualMemoryGaugeCard({}, context.language, accent, VornSuiteApp::slatehaven, feedback,
                                                    commands));
    right->addWidget(VornGallery::note(context.text("Critical pressure", "Kritik basınç")));
    right->addWidget(new VornVirtualMemoryGaugeCard(critical, context.language, accent, VornSuiteApp::slatehaven,
                                                    feedback, commands));
    right->addStretch(1);
    row->addLayout(left);
    // Only the right column has a stretch factor, so it takes the width left over by the fixed 340
    // card.
    row->addLayout(right, 1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration gauges{"suite.vm-gauge", {860, 800}, gaugePage};

} // namespace

namespace {

// A live window feeds the strips again every two seconds, as a host does with its snapshots, so
// a sibling that starts or quits shows or hides its chips.
void feedWhileShown(QPointer<VornSuiteQuickActionsStrip> strip, VornVirtualMemorySummary frozen,
                    DorrowLiveStatus problems)
{
    // Each call sets a single timer, and the timer's work ends by calling this function again,
    // which keeps the feeding going. The lambda copies its values, as the caller has long returned
    // when it runs.
    VornScheduler::system().after(2, [=] {
        // The guarded pointer turns null when the strip is destroyed, and that is what ends the
        // chain. A plain pointer would be left dangling here. Hiding the strip does not stop the
        // feeding, despite the function's name.
        if (!strip)
            return;
        // The figures are the same every time; the call is made for the refresh it brings.
        strip->setStatus(frozen, problems);
        feedWhileShown(strip, frozen, problems);
    });
}

std::unique_ptr<QWidget> stripPage(const VornGalleryContext& context)
{
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Suite quick-actions strip", "Suite hızlı işlemler şeridi")));
    VornVirtualMemorySummary frozen;
    frozen.frozenAppCount = 3;
    DorrowLiveStatus problems;
    problems.problematicCount = 2;
    // A live window talks to the real siblings; the pictures show every sibling reachable.
    VornSuiteWidgetCommands commands = context.live ? VornSuiteWidgetCommands{} : galleryCommands();
    // Made before the strips because their feedback writes to it, yet added to the layout last so
    // that it stands at the bottom. It has no parent until then.
    auto* status = new QLabel;
    // Feedback text is shown letter for letter; otherwise the label could take markup in it for
    // rich text.
    status->setTextFormat(Qt::PlainText);
    // Holds a bare pointer to the label, which works because the label and the strips end up as
    // children of the same page. Each message replaces the one before, whichever strip sent it.
    auto feedback = [status](const std::string& text) { status->setText(QString::fromStdString(text)); };
    // Caption, host app and compact flag for each strip; the figures and commands are the same for
    // all of them.
    const std::tuple<QString, VornSuiteApp, bool> samples[] = {
        {context.text("Studio bar, nine chips", "Stüdyo çubuğu, dokuz çip"), VornSuiteApp::slatehaven, false},
        {context.text("Compact", "Kompakt"), VornSuiteApp::slatehaven, true},
        {context.text("Host is Kelvane", "Ana uygulama Kelvane"), VornSuiteApp::kelvane, false},
    };
    for (const auto& [caption, host, compact] : samples) {
        layout->addWidget(VornGallery::note(caption));
        auto* strip = new VornSuiteQuickActionsStrip(host, frozen, problems, context.language, compact, feedback,
                                                     commands);
        layout->addWidget(strip);
        // Pictures set no timers, so their strips keep the state they were built with.
        if (context.live)
            feedWhileShown(strip, frozen, problems);
    }
    layout->addWidget(VornGallery::note(context.text("Narrow: the clipped edge fades", "Dar: kesilen kenar soluyor")));
    auto* narrow =
        new VornSuiteQuickActionsStrip(VornSuiteApp::slatehaven, frozen, problems, context.language, false, feedback, commands);
    // Held at half the registered page width of 1040, with the full set of chips and not the
    // compact form, so that the strip is too narrow for its content.
    narrow->setFixedWidth(520);
    layout->addWidget(narrow);
    if (context.live)
        feedWhileShown(narrow, frozen, problems);
    layout->addWidget(VornGallery::note(context.text("Last status text", "Son durum metni")));
    layout->addWidget(status);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration strips{"suite.strip", {1040, 360}, stripPage};

} // namespace
