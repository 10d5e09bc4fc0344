// Pages of the design system's moving and branded views: the atmospheric backdrop, its styles,
// the brand mark, the experience-mode switcher and the sidebar tools header.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornExperienceModeSwitcher.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

namespace {

namespace G = VornGlassTokens;

// Wraps the note, so a long or translated text breaks onto more lines instead of forcing its
// column wider.
QLabel* caption(const QString& text) {
    QLabel* label = VornGallery::note(text);
    label->setWordWrap(true);
    return label;
}

// Backdrop and texts share cell (0, 0) of one grid and so overlap. Qt paints sibling widgets in
// the order they joined their parent: the backdrop is a child of the page from its construction,
// and the texts join only when the overlay layout is added, which puts them on top. Adding the
// texts first would hide them behind the backdrop.
std::unique_ptr<QWidget> backdropPage(const VornGalleryContext& context) {
    auto page = std::make_unique<VornGalleryClockedPage>(context);
    auto* stack = new QGridLayout(page.get());
    stack->setContentsMargins(0, 0, 0, 0);
    VornBackdropConfiguration config;
    config.palette = VornProductPalette::deepIndigo;
    // The clock and settings are members of the page, or null for a live page. The view must stay
    // a direct child of the page, because the page's destructor deletes its direct children before
    // those members go.
    auto* backdrop = new VornGroundBackground(config, page.get(), page->scheduler(), page->settings());
    stack->addWidget(backdrop, 0, 0);
    auto* overlay = new QVBoxLayout;
    overlay->setContentsMargins(28, 24, 28, 24);
    overlay->addWidget(VornGallery::heading(context.text("Atmospheric backdrop", "Atmosferik arka plan")));
    // A live page names no moment, since its time keeps running. Otherwise %1 takes context.time
    // with at most four significant digits: 2.5 shows as 2.5 and 12.3456 as 12.35.
    overlay->addWidget(caption(context.live
                                   ? context.text("deepIndigo · ocean drift · live", "deepIndigo · okyanus akışı · canlı")
                                   : context.text("deepIndigo · ocean drift · %1 s", "deepIndigo · okyanus akışı · %1 sn")
                                         .arg(context.time, 0, 'g', 4)));
    overlay->addStretch(1);
    stack->addLayout(overlay, 0, 0);
    return page;
}

const VornGalleryRegistration backdrop{"design.backdrop", {1200, 800}, backdropPage};

// Lays the samples out three to a line, each a backdrop above its caption. The cells are layouts,
// not widgets, so every backdrop is still a direct child of the page and is deleted before the
// page's clock.
std::unique_ptr<QWidget> backdropStylesPage(const VornGalleryContext& context) {
    auto page = std::make_unique<VornGalleryClockedPage>(context);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(VornGallery::heading(context.text("Backdrop styles", "Arka plan biçemleri")));
    auto* grid = new QGridLayout;
    grid->setSpacing(14);
    struct Sample {
        VornBackgroundAtmosphere style;
        VornProductPalette palette;
        double intensity;
    };
    // The first five change only the atmosphere. The next three repeat stageSpotlight with one
    // value changed, so they compare with the fifth: another palette, intensity 0, then intensity
    // 1.35. The last pairs automatic with a palette of its own.
    const Sample samples[] = {
        {VornBackgroundAtmosphere::sidebarBloom, VornProductPalette::deepIndigo, 1},
        {VornBackgroundAtmosphere::auroraCanopy, VornProductPalette::deepIndigo, 1},
        {VornBackgroundAtmosphere::horizonDrift, VornProductPalette::deepIndigo, 1},
        {VornBackgroundAtmosphere::cornerSanctuary, VornProductPalette::deepIndigo, 1},
        {VornBackgroundAtmosphere::stageSpotlight, VornProductPalette::deepIndigo, 1},
        {VornBackgroundAtmosphere::stageSpotlight, VornProductPalette::deepCyan, 1},
        {VornBackgroundAtmosphere::stageSpotlight, VornProductPalette::deepIndigo, 0},
        {VornBackgroundAtmosphere::stageSpotlight, VornProductPalette::deepIndigo, 1.35},
        {VornBackgroundAtmosphere::automatic, VornProductPalette::deepViolet, 1},
    };
    int index = 0;
    for (const Sample& sample : samples) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(4);
        VornBackdropConfiguration config;
        config.palette = sample.palette;
        config.atmosphere = sample.style;
        // Every sample asks for still motion, whatever context.time and context.live say, so the
        // styles can be compared without movement.
        config.motion = VornBackgroundMotion::still;
        config.intensity = sample.intensity;
        auto* view = new VornGroundBackground(config, page.get(), page->scheduler(), page->settings());
        view->setFixedSize(300, 150);
        cell->addWidget(view);
        // The two-string arg fills %1 and %2 in one pass, and the second arg then fills the lowest
        // marker left, %3, so an intensity of 1.35 reads 1.35. fromUtf8 gets only a pointer here
        // and reads up to a NUL, so the raw values must be NUL-terminated.
        cell->addWidget(caption(QStringLiteral("%1 · %2 · %3")
                                    .arg(QString::fromUtf8(rawValue(sample.style).data()),
                                         QString::fromUtf8(rawValue(sample.palette).data()))
                                    .arg(sample.intensity)));
        // Fills the grid line by line: index 7 gives row 2, column 1.
        grid->addLayout(cell, index / 3, index % 3);
        ++index;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// The width follows from the samples: three views of 300, two gaps of 14 and two margins of 24
// make 976, which fits in 1000. A wider view or a fourth column needs a larger size here.
const VornGalleryRegistration backdropStyles{"design.backdrop-styles", {1000, 640}, backdropStylesPage};

// A plain widget is enough as the page, because no mark here is handed a clock or settings.
std::unique_ptr<QWidget> brandMarkPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    // The marks arrive without a parent. They become children of the page only when their line is
    // added to the page's layout, so a mark left out of the line would have no owner.
    const auto row = [&](const QString& title, const std::vector<QWidget*>& marks) {
        layout->addWidget(VornGallery::heading(title));
        auto* line = new QHBoxLayout;
        line->setSpacing(28);
        for (QWidget* mark : marks) {
            line->addWidget(mark, 0, Qt::AlignVCenter);
        }
        line->addStretch(1);
        layout->addLayout(line);
    };
    // Stands in for the lookup of the running app and finds none. It lets the last row show a
    // process outside the suite, whatever process draws the gallery.
    const auto foreign = [] { return std::optional<VornAppIdentity>(); };
    const VornBrandMarkStyle app = VornBrandMarkStyle::app(VornAppIdentity::ledgerlane);
    row(context.text("Suite mark", "Takım işareti"),
        {new VornBrandMark(16, VornBrandMarkStyle::tessaroSuite()), new VornBrandMark(24, VornBrandMarkStyle::tessaroSuite()),
         new VornBrandMark(48, VornBrandMarkStyle::tessaroSuite()), new VornBrandMark(96, VornBrandMarkStyle::tessaroSuite())});
    // 17 and 18 sit on either side of the switch from emblem to lockup, so a shifted threshold
    // shows at once in this row.
    row(context.text("App mark: emblem below 18, lockup from 18", "Uygulama işareti: 18 altı amblem, 18'den kilit"),
        {new VornBrandMark(17, app), new VornBrandMark(18, app), new VornBrandMark(24, app), new VornBrandMark(40, app)});
    // Each mark goes against the size rule of the row above: 40 would take the lockup and is
    // refused it, 14 would take the emblem and is given the lockup.
    row(context.text("Lockup forced off and on", "Kilit kapalı ve açık"),
        {new VornBrandMark(40, app, false), new VornBrandMark(14, app, true)});
    row(context.text("Current app, and a process outside the suite", "Geçerli uygulama ve takım dışı bir süreç"),
        {new VornBrandMark(28, VornBrandMarkStyle::currentApp()),
         new VornBrandMark(28, VornBrandMarkStyle::currentApp(), std::nullopt, nullptr, foreign)});
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration brandMark{"design.brand-mark", {760, 520}, brandMarkPage};

// Each switcher runs on the page's scheduler, so it must be a child of the page, as the backdrops
// above are.
std::unique_ptr<QWidget> switcherPage(const VornGalleryContext& context) {
    auto page = std::make_unique<VornGalleryClockedPage>(context);
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    using M = VornExperienceMode;
    const QColor accent = accentColor(context.palette);
    // The mode list is taken by value so it can be moved into the switcher. The fixed width
    // matters: without it the vertical layout would stretch each switcher across the page, and the
    // narrow sample would not be narrow.
    const auto add = [&](const QString& title, M selection, std::vector<M> modes, QColor tint, int width) {
        layout->addWidget(VornGallery::note(title));
        auto* switcher =
            new VornExperienceModeSwitcher(selection, std::move(modes), tint, context.language, {}, page.get(),
                                           page->scheduler());
        switcher->setFixedWidth(width);
        layout->addWidget(switcher);
    };
    layout->addWidget(VornGallery::heading(context.text("Experience mode", "Deneyim modu")));
    add(context.text("Two modes, Easy chosen", "İki mod, Kolay seçili"), M::easy, {M::easy, M::pro}, accent, 220);
    // The empty list names no modes and leaves the set to the switcher; the caption counts on that
    // being two.
    add(context.text("Two modes, Pro chosen", "İki mod, Pro seçili"), M::pro, {}, accent, 220);
    add(context.text("Three modes, Pro chosen", "Üç mod, Pro seçili"), M::pro, {M::easy, M::pro, M::ultra}, accent, 300);
    // The tint passed here differs from the accent of the other rows, so the picture tells whether
    // Ultra's own orange wins over the tint it is given.
    add(context.text("Three modes, Ultra chosen (its own orange)", "Üç mod, Ultra seçili (kendi turuncusu)"), M::ultra,
        {M::easy, M::pro, M::ultra}, G::accentCyan(), 300);
    // The same three modes as above in half the width, 150 instead of 300, so that the titles run
    // out of room.
    add(context.text("Narrow: titles shrink, then elide", "Dar: başlıklar küçülür, sonra kısalır"), M::easy,
        {M::easy, M::pro, M::ultra}, accent, 150);
    // Ultra is selected but missing from the list, so no offered mode matches the selection.
    add(context.text("Selection not offered: none chosen", "Seçim sunulmuyor: hiçbiri seçili değil"), M::ultra,
        {M::easy, M::pro}, accent, 220);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration switcher{"design.experience-switcher", {480, 520}, switcherPage};

std::unique_ptr<QWidget> disclosurePage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(6);
    layout->addWidget(VornGallery::heading(context.text("Sidebar tools header", "Kenar çubuğu araç başlığı")));
    const QColor accent = accentColor(context.palette);
    // The badge separates no badge (nullopt) from an empty one. QString() in the third row makes
    // an optional that holds an empty text, so that row tests an empty badge, not an absent one.
    const struct {
        const char* en;
        const char* tr;
        bool expanded;
        std::optional<QString> badge;
        QColor tint;
    } rows[] = {
        {"Expanded", "Açık", true, QStringLiteral("4"), G::textSecondary()},
        {"Collapsed with a badge", "Kapalı, rozetli", false, QStringLiteral("4"), G::textSecondary()},
        {"Collapsed, empty badge", "Kapalı, boş rozet", false, QString(), G::textSecondary()},
        {"Collapsed, accent tint", "Kapalı, vurgu rengi", false, QStringLiteral("12"), accent},
    };
    for (const auto& row : rows) {
        layout->addWidget(VornGallery::note(context.text(row.en, row.tr)));
        // The panel gives the header a fixed width of 260 to fill, as its inner layout has no
        // margins. It has no parent until the page's layout takes it below.
        auto* panel = new QWidget;
        panel->setFixedWidth(260);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new VornSidebarToolsDisclosureHeader(context.text("SHAPES", "ŞEKİLLER"), row.expanded,
                                                              row.badge, row.tint, {}));
        layout->addWidget(panel);
    }
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration disclosure{"design.disclosure-header", {420, 360}, disclosurePage};

} // namespace
