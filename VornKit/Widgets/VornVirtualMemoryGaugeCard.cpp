/*
 * Shows a virtual memory snapshot as a card with a title and badges, action buttons, two gauges
 * and four stat tiles. A new summary is turned into a model of finished texts, colours and
 * actions, and the buttons are rebuilt from it. One geometry function derives every rectangle from
 * the width, the model and the buttons; painting, button placement and the height hints all call
 * it, so they agree. A click is passed to the widget commands, and the resulting status text goes
 * to the host's callback.
 */
#include "VornKit/Widgets/VornVirtualMemoryGaugeCard.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornByteFormatter.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using VornByteFormatter::format;

// An empty list gives an empty text, which the layout and the painting take as a tile without a
// detail line.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

std::string percentText(double percent)
{
    return std::to_string(VornSuiteWidgetValues::roundedPercent(percent)) + "%";
}

// pad is kept on all four sides of the content; rowSpacing separates the header, the gauges and
// the tiles.
constexpr double pad = 14, radius = 13, rowSpacing = 10;

// The layout measures with the same fonts that painting draws with, so a text keeps fitting the
// box computed for it. Change a font here, not at one of its uses.
QFont titleFont() { return vornFont(VornTextStyle::subheadline, QFont::Bold); }
QFont statusFont() { return vornFont(9.5, QFont::Bold, true); }
QFont liveFont() { return vornFont(9.5, vornSemibold); }
QFont effectiveFont() { return vornFont(9.5, vornSemibold, true); }
QFont gaugeTitleFont() { return vornFont(VornTextStyle::caption2, QFont::Bold); }
QFont gaugeValueFont() { return vornFont(10.5, vornSemibold, true); }
QFont statLabelFont() { return vornFont(9.5); }
QFont statValueFont() { return vornFont(10.5, QFont::Bold, true); }
QFont statDetailFont() { return vornFont(9, QFont::Normal, true); }

double textAdvance(const QFont& font, const std::string& text)
{
    return QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text));
}

} // namespace

VornGaugeCardModel VornGaugeCardModel::make(const VornVirtualMemorySummary& s, VornLanguage language,
                                            const QColor& accent, bool cliAvailable, bool installed)
{
    const auto t = [language](std::string_view en, std::string_view tr) { return vornText(en, tr, language); };
    VornGaugeCardModel model;
    // Swap alone is not an expansion; one pool, sparse disk or RAM disk is enough.
    const bool expansion = s.activeDiskPoolCount >= 1 || s.mountedSparseDiskCount >= 1 || s.mountedRAMDiskCount >= 1;
    // Critical pressure outranks the other states. Without an expansion the colour tells unused
    // swap from swap in use; with one, swap no longer matters.
    if (s.pressureLevel == "critical")
        model.statusColor = VornGlassTokens::danger();
    else if (!expansion)
        model.statusColor = s.swapUsedBytes < 1 ? VornGlassTokens::success() : VornSuiteWidgetValues::cyan();
    else
        model.statusColor = VornSuiteWidgetValues::violet();
    model.title = t("Virtual Memory & Kelvane Pools", "Sanal Bellek & Kelvane Havuzları");
    model.statusBadge = s.isAnyVirtualMemoryActive() ? t("ACTIVE", "AÇIK") : t("STANDBY", "HAZIR");
    model.liveBadge = s.isKelvaneRunning;
    // Decides two things: with nothing allocated the effective badge is left out, and the second
    // gauge says standby instead of showing a used / allocated pair.
    const std::int64_t allocated = s.totalVirtualAllocatedBytes();
    if (allocated >= 1)
        model.effectiveBadge = t("Effective: ", "Efektif: ") + format(s.totalEffectiveMemoryCapacityBytes());

    const double physical = s.physicalUsedPercent();
    // The fraction is stored unclamped; fillWidth limits it when the bar is drawn. A percentage of
    // 50 becomes 0.5.
    model.gauges[0] = {t("Physical RAM", "Fiziksel RAM"),
                       format(s.physicalUsedBytes) + " / " + format(s.physicalTotalBytes) + " (" +
                           percentText(physical) + ")",
                       physical / 100, accent};
    const double virtualPercent = s.virtualUsedPercent();
    // This gauge takes the status colour, so it matches the title symbol and the status badge.
    model.gauges[1] = {t("Virtual RAM Area (Swap + Kelvane)", "Sanal RAM Alanı (Swap + Kelvane)"),
                       allocated < 1 ? t("0 B (Standby)", "0 B (Boşta)")
                                     : format(s.totalVirtualUsedBytes()) + " / " + format(allocated) + " (" +
                                           percentText(virtualPercent) + ")",
                       virtualPercent / 100, model.statusColor};

    const std::string off = t("Off", "Kapalı");
    // The count joins the label from one swap file upwards. Without any swap the detail stays
    // empty, so no percentage of a zero total is shown.
    model.stats[0] = {s.swapFileCount >= 1 ? "Linux Swap (" + std::to_string(s.swapFileCount) + ")" : "Linux Swap",
                      format(s.swapUsedBytes) + " / " + format(s.swapTotalBytes),
                      s.swapTotalBytes >= 1
                          ? percentText(s.swapUsedPercent()) + " • " + (s.swapEncrypted ? "AES-XTS" : "Plain")
                          : "",
                      s.swapUsedBytes >= 1 ? VornSuiteWidgetValues::cyan() : VornGlassTokens::textSecondary()};
    model.stats[1] = {t("mmap Disk Pools", "Disk Bellek Havuzu"),
                      s.activeDiskPoolCount >= 1
                          ? format(s.diskPoolActualDiskBytes) + " / " + format(s.diskPoolVirtualBytes)
                          : off,
                      joined(s.diskPoolNames),
                      s.activeDiskPoolCount >= 1 ? VornSuiteWidgetValues::violet() : VornGlassTokens::textMuted()};
    model.stats[2] = {t("Virtual Sparse Disk", "Sanal Seyrek Disk"),
                      s.mountedSparseDiskCount >= 1
                          ? format(s.sparseDiskActualBytes) + " / " + format(s.sparseDiskVirtualBytes)
                          : off,
                      joined(s.sparseDiskNames),
                      s.mountedSparseDiskCount >= 1 ? VornSuiteWidgetValues::teal() : VornGlassTokens::textMuted()};
    // One tile serves two facts: the size of mounted RAM disks, or else the number of frozen apps,
    // so no disk and 3 frozen apps read "3 frozen". Reclaimed bytes take the detail line ahead of
    // the disk names.
    model.stats[3] = {t("RAM-Disk / Frozen", "RAM-Disk / Donuk"),
                      s.mountedRAMDiskCount >= 1 ? format(s.ramDiskTotalBytes)
                                                 : std::to_string(s.frozenAppCount) + t(" frozen", " donuk"),
                      s.reclaimedFromFrozenBytes >= 1 ? "↓ " + format(s.reclaimedFromFrozenBytes)
                                                      : joined(s.ramDiskNames),
                      s.mountedRAMDiskCount > 0 || s.frozenAppCount >= 1 ? VornGlassTokens::warning()
                                                                         : VornGlassTokens::textMuted()};

    // With neither a tool nor the app there is nothing to send to, so the card shows no buttons.
    if (cliAvailable || installed) {
        model.actions.push_back({t("Smart Offload", "Akıllı RAM Aç"), "bolt.fill", true,
                                 VornSuiteCommandKind::memorySmartOffload});
        if (s.frozenAppCount >= 1)
            model.actions.push_back({t("Thaw (", "Uyandır (") + std::to_string(s.frozenAppCount) + ")",
                                     "sun.max.fill", false, VornSuiteCommandKind::memoryThawAll});
        // A tool alone is not enough here. setSummary passes installed as true for an app that is
        // installed or running, the two cases in which sendCommandFile will write a file.
        if (installed)
            model.actions.push_back({"Disk Lab", "externaldrive.badge.timemachine", false,
                                     VornSuiteCommandKind::memoryOpenVirtualDiskLab});
    }
    return model;
}

double VornGaugeCardModel::fillWidth(double fraction, double track)
{
    // The negated comparison also catches NaN, which returns 0 like zero and negative fractions.
    if (!(fraction > 0))
        return 0;
    // A small share stays visible: 1 % of a 200 track would be 2 and is raised to 4, while 150 %
    // stops at 200.
    return std::max(4.0, track * std::min(fraction, 1.0));
}

// Rectangles in widget coordinates, already mirrored for a right-to-left card. They are matched by
// position: badges in drawing order, buttons with m_buttons, gauges and stats with the model's
// arrays. row is true when the buttons share the header line, and also when there are none.
struct VornVirtualMemoryGaugeCard::Geometry {
    std::vector<QRectF> badges; // title item, status, live, effective (those shown)
    std::vector<QRectF> buttons;
    bool row = true;
    std::array<QRectF, 2> gauges;
    std::array<QRectF, 4> stats;
    double height = 0;
};

VornVirtualMemoryGaugeCard::VornVirtualMemoryGaugeCard(VornVirtualMemorySummary summary, VornLanguage language,
                                                       QColor accent, VornSuiteApp sourceApp,
                                                       std::function<void(const std::string&)> onFeedback,
                                                       VornSuiteWidgetCommands commands, QWidget* parent)
    : QWidget(parent), m_language(language), m_accent(std::move(accent)), m_sourceApp(sourceApp),
      m_onFeedback(std::move(onFeedback)), m_commands(std::move(commands))
{
    // Fixed vertically with height-for-width: a layout asks heightForWidth for the height instead
    // of stretching the card.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Runs last, because it reads the language, accent and commands set above and builds the first
    // buttons.
    setSummary(std::move(summary));
}

void VornVirtualMemoryGaugeCard::setSummary(VornVirtualMemorySummary summary)
{
    m_summary = std::move(summary);
    // The sibling is probed again with each summary, so the buttons follow an install or a start
    // only when the host delivers the next one.
    m_model = VornGaugeCardModel::make(m_summary, m_language, m_accent,
                                       m_commands.isCLIAvailable(VornSuiteApp::kelvane),
                                       m_commands.isInstalled(VornSuiteApp::kelvane) ||
                                           m_commands.isRunning(VornSuiteApp::kelvane));
    // The buttons come first, since the height reported after updateGeometry depends on their size
    // hints.
    rebuildButtons();
    updateGeometry();
    update();
}

void VornVirtualMemoryGaugeCard::rebuildButtons()
{
    // geometry dereferences each entry of m_buttons, so the list must be emptied before anything
    // asks for a layout again.
    for (VornGlassButton* button : m_buttons)
        delete button;
    m_buttons.clear();
    for (const VornGaugeCardModel::Action& action : m_model.actions) {
        auto* button = new VornGlassButton(QString::fromStdString(action.label), this);
        button->setSymbolName(action.symbol);
        button->setActive(action.active);
        // The action is captured by value, because the next setSummary replaces the model it came
        // from.
        connect(button, &QAbstractButton::clicked, this, [this, action] { trigger(action); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        button->show();
        m_buttons.push_back(button);
    }
    // Places the new buttons now, as no resize event follows when the card keeps its size. The
    // handler does not read its argument, so null will do.
    resizeEvent(nullptr);
}

void VornVirtualMemoryGaugeCard::trigger(const VornGaugeCardModel::Action& action)
{
    const VornSuiteApp kelvane = VornSuiteApp::kelvane;
    // Headless kinds report once the command ends, the others before the click handler returns.
    if (VornSuiteCommandKinds::isHeadlessFeature(action.kind)) {
        // Any headless kind other than thaw gets the offload text, so a further headless action
        // needs a fallback of its own here.
        const bool thaw = action.kind == VornSuiteCommandKind::memoryThawAll;
        const std::string fallback =
            thaw ? vornText("Thawed all frozen apps via Kelvane CLI", "Kelvane CLI ile donuk uygulamalar uyandırıldı",
                            m_language)
                 : vornText("Completed Kelvane Smart RAM Offload", "Kelvane Akıllı RAM Açma tamamlandı", m_language);
        m_commands.runHeadless(action.kind, m_sourceApp, kelvane, fallback, m_language, m_onFeedback);
        return;
    }
    // The file is sent even without a callback; only the report is dropped.
    const VornCommandFileOutcome outcome = m_commands.sendCommandFile(action.kind, m_sourceApp, kelvane);
    if (m_onFeedback)
        m_onFeedback(VornSuiteWidgetTexts::commandFileReport(
            outcome, kelvane, m_language,
            vornText("Opening Kelvane Virtual Disk Lab", "Kelvane Sanal Disk Laboratuvarı açılıyor", m_language)));
}

// Works from top to bottom in left-to-right coordinates, with y as the running top edge, and
// mirrors everything at the end. It reads the model's texts and the buttons' size hints, so both
// must be current when it is called.
VornVirtualMemoryGaugeCard::Geometry VornVirtualMemoryGaugeCard::geometry(double width) const
{
    Geometry g;
    // Below twice the padding the content width becomes 0 rather than negative.
    const double inner = std::max(0.0, width - 2 * pad);
    // Title and badges: sizes first, then a flow over the width they get.
    std::vector<QSizeF> items;
    // A 14 wide symbol, a gap of 6 and the text; paintEvent shifts the title by the same 20.
    items.push_back({14 + 6 + textAdvance(titleFont(), m_model.title), std::max(14.0, QFontMetricsF(titleFont()).height())});
    items.push_back({textAdvance(statusFont(), m_model.statusBadge) + 14, QFontMetricsF(statusFont()).height() + 4});
    // This condition and the next must match those in paintEvent, which takes the rectangles in
    // order; otherwise a badge would land in another one's place or read past the end.
    if (m_model.liveBadge)
        items.push_back({textAdvance(liveFont(), "Kelvane Live") + 12, QFontMetricsF(liveFont()).height() + 4});
    if (!m_model.effectiveBadge.empty())
        items.push_back({textAdvance(effectiveFont(), m_model.effectiveBadge) + 12, QFontMetricsF(effectiveFont()).height() + 4});
    double badgesWidth = 0, badgesHeight = 0;
    for (const QSizeF& item : items) {
        // The gap of 7 precedes every item but the first: widths 100, 50 and 40 add up to 204.
        badgesWidth += (badgesWidth > 0 ? 7 : 0) + item.width();
        badgesHeight = std::max(badgesHeight, item.height());
    }
    double buttonsWidth = 0, buttonsHeight = 0;
    std::vector<QSizeF> buttonSizes;
    for (VornGlassButton* button : m_buttons) {
        buttonSizes.push_back(button->sizeHint());
        buttonsWidth += (buttonsWidth > 0 ? 6 : 0) + buttonSizes.back().width();
        buttonsHeight = std::max<double>(buttonsHeight, buttonSizes.back().height());
    }
    // Badges, a gap of 8 and buttons must fit on one line: 400 + 8 + 300 = 708 fits the 792 inside
    // a card 820 wide. Otherwise the buttons go below the badges.
    g.row = m_buttons.empty() || badgesWidth + 8 + buttonsWidth <= inner;

    // In a shared row the badges get what the buttons leave, which the test above has shown to be
    // enough. Without buttons they may still wrap, although row is true.
    const double flowWidth = g.row && !m_buttons.empty() ? inner - 8 - buttonsWidth : inner;
    double x = pad, y = pad, lineHeight = 0;
    // In a shared row badges and buttons are centred on one line, and the taller of the two sets
    // its height.
    const double lineCentre = g.row ? std::max(badgesHeight, buttonsHeight) / 2 : badgesHeight / 2;
    for (const QSizeF& item : items) {
        // The test for x > pad keeps the first item on its line however wide it is, so a long
        // title does not leave an empty line above it.
        if (x > pad && x + item.width() > pad + flowWidth) {
            x = pad;
            y += lineHeight + 5;
            lineHeight = 0;
        }
        // y equals pad only on the first line, the one that may share its centre with the buttons;
        // later lines use the badge height alone.
        const double centre = y == pad ? pad + lineCentre : y + badgesHeight / 2;
        g.badges.push_back(QRectF(x, centre - item.height() / 2, item.width(), item.height()));
        x += item.width() + 7;
        lineHeight = std::max(lineHeight, y == pad ? lineCentre * 2 : badgesHeight);
    }
    double headerBottom = y + lineHeight;
    if (!m_buttons.empty()) {
        // Stacked, the buttons wrap like the badges do rather than run past the card.
        double bx = g.row ? pad + inner - buttonsWidth : pad;
        // Beside the badges the buttons are centred on their line and end at the right padding;
        // stacked, they start 8 below the last badge line.
        double by = g.row ? pad + lineCentre - buttonsHeight / 2 : headerBottom + 8;
        for (const QSizeF& size : buttonSizes) {
            if (!g.row && bx > pad && bx + size.width() > pad + inner) {
                bx = pad;
                by += buttonsHeight + 5;
            }
            // Each button takes the height of the tallest, so a line of them is even.
            g.buttons.push_back(QRectF(bx, by, size.width(), buttonsHeight));
            bx += size.width() + 6;
        }
        // The gauges start below whichever reaches lower, badges or buttons.
        headerBottom = std::max(headerBottom, by + buttonsHeight);
    }
    y = headerBottom + rowSpacing;

    // A text row, a gap of 5 and a bar of 6; paintEvent takes the same 11 off to find the text
    // row.
    const double gaugeHeight = std::max(QFontMetricsF(gaugeTitleFont()).height(), QFontMetricsF(gaugeValueFont()).height()) + 5 + 6;
    // Two columns need an inner width of 514, as (514 + 14) / (250 + 14) = 2; wider cards stay at
    // two because there are only two gauges.
    const int gaugeColumns = std::min(2, VornSuiteWidgetValues::adaptiveColumns(inner, 250, 14));
    const double gaugeWidth = (inner - (gaugeColumns - 1) * 14) / gaugeColumns;
    for (int i = 0; i < 2; ++i)
        g.gauges[std::size_t(i)] = QRectF(pad + (i % gaugeColumns) * (gaugeWidth + 14),
                                          y + (i / gaugeColumns) * (gaugeHeight + 10), gaugeWidth, gaugeHeight);
    // Division rounded up: two gauges need 2 rows in one column and 1 row in two.
    const int gaugeRows = (2 + gaugeColumns - 1) / gaugeColumns;
    y += gaugeRows * gaugeHeight + (gaugeRows - 1) * 10 + rowSpacing;

    bool anyDetail = false;
    // One tile with a detail gives all four the extra line, so the tiles keep equal heights.
    for (const auto& stat : m_model.stats)
        anyDetail = anyDetail || !stat.detail.empty();
    const double statHeight = 7 + QFontMetricsF(statLabelFont()).height() + 2 + QFontMetricsF(statValueFont()).height() +
                              (anyDetail ? 2 + QFontMetricsF(statDetailFont()).height() : 0) + 7;
    // At the preferred width of 820 the inner width is 792, which gives 4 columns of (792 - 24) /
    // 4 = 192.
    const int statColumns = VornSuiteWidgetValues::adaptiveColumns(inner, 155, 8);
    const double statWidth = (inner - (statColumns - 1) * 8) / statColumns;
    for (int i = 0; i < 4; ++i)
        g.stats[std::size_t(i)] = QRectF(pad + (i % statColumns) * (statWidth + 8),
                                         y + (i / statColumns) * (statHeight + 8), statWidth, statHeight);
    // Rounded up as for the gauges: four tiles in three columns take 2 rows.
    const int statRows = (4 + statColumns - 1) / statColumns;
    y += statRows * statHeight + (statRows - 1) * 8;
    g.height = y + pad;
    // Only horizontal positions change here, so each index still means the same item. Code that
    // uses the result must not mirror it again.
    if (isRightToLeft()) {
        for (std::vector<QRectF>* rects : {&g.badges, &g.buttons})
            for (QRectF& rect : *rects)
                rect = VornSuiteWidgetValues::mirrored(rect, width, true);
        for (QRectF& rect : g.gauges)
            rect = VornSuiteWidgetValues::mirrored(rect, width, true);
        for (QRectF& rect : g.stats)
            rect = VornSuiteWidgetValues::mirrored(rect, width, true);
    }
    return g;
}

bool VornVirtualMemoryGaugeCard::headerIsRow() const { return geometry(width()).row; }

QSize VornVirtualMemoryGaugeCard::sizeHint() const { return {820, heightForWidth(820)}; }

QSize VornVirtualMemoryGaugeCard::minimumSizeHint() const { return {240, heightForWidth(240)}; }

// Rounded up, so a fractional height does not cut off the bottom border.
int VornVirtualMemoryGaugeCard::heightForWidth(int width) const { return int(std::ceil(geometry(width).height)); }

void VornVirtualMemoryGaugeCard::resizeEvent(QResizeEvent*)
{
    const Geometry g = geometry(width());
    // toAlignedRect rounds outwards to whole pixels, so a button does not end up smaller than the
    // space computed for it.
    for (std::size_t i = 0; i < m_buttons.size() && i < g.buttons.size(); ++i)
        m_buttons[i]->setGeometry(g.buttons[i].toAlignedRect());
}

void VornVirtualMemoryGaugeCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction moves the buttons without changing the card's size, so no resize event
    // would place them.
    if (event->type() == QEvent::LayoutDirectionChange) {
        resizeEvent(nullptr);
        update();
    }
}

void VornVirtualMemoryGaugeCard::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 pixel border on whole pixels inside the widget. The frame
    // uses the content's height, so a widget made taller stays empty below it.
    const QRectF frame = QRectF(0, 0, width(), g.height).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(VornGlassTokens::borderSubtle(), 1));
    painter.setBrush(VornGlassTokens::surface1());
    painter.drawRoundedRect(frame, radius, radius);

    const bool rtl = isRightToLeft();
    const QColor& status = m_model.statusColor;
    // Walks through g.badges: the title takes the first rectangle and each badge call the next, so
    // the order of calls must follow the order in geometry.
    std::size_t next = 0;
    const QRectF titleItem = g.badges[next++];
    VornSymbols::paint(painter, QRectF(rtl ? titleItem.right() - 14 : titleItem.left(), titleItem.center().y() - 7, 14, 14),
                       "externaldrive.badge.timemachine", status);
    painter.setFont(titleFont());
    painter.setPen(VornGlassTokens::textPrimary());
    // Leaves out the 20 taken by the symbol and its gap, on the side where the text starts.
    painter.drawText(rtl ? titleItem.adjusted(0, 0, -20, 0) : titleItem.adjusted(20, 0, 0, 0),
                     VornSuiteWidgetValues::leading(rtl) | Qt::AlignVCenter, QString::fromStdString(m_model.title));
    // Uses up one rectangle per call; a corner radius of half the height makes the badge a
    // capsule.
    auto badge = [&](const std::string& text, const QFont& font, const QColor& fill, const QColor& ink) {
        const QRectF r = g.badges[next++];
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(r, Qt::AlignCenter, QString::fromStdString(text));
    };
    badge(m_model.statusBadge, statusFont(), VornSuiteWidgetValues::withAlpha(status, 0.22), status);
    if (m_model.liveBadge)
        badge("Kelvane Live", liveFont(), VornSuiteWidgetValues::withAlpha(VornGlassTokens::success(), 0.18), VornGlassTokens::success());
    if (!m_model.effectiveBadge.empty())
        badge(m_model.effectiveBadge, effectiveFont(), VornGlassTokens::surface2(), VornGlassTokens::textSecondary());

    for (std::size_t i = 0; i < 2; ++i) {
        const auto& gauge = m_model.gauges[i];
        const QRectF r = g.gauges[i];
        // The 11 left out is the bar and the gap above it.
        const QRectF textRow(r.left(), r.top(), r.width(), r.height() - 11);
        painter.setFont(gaugeValueFont());
        painter.setPen(VornGlassTokens::textPrimary());
        const QString value = QString::fromStdString(gauge.value);
        painter.drawText(textRow, VornSuiteWidgetValues::trailing(rtl) | Qt::AlignVCenter, value);
        // The value is drawn in full, and the title gets what remains after a gap of 6, elided
        // when that is too short.
        const double valueWidth = QFontMetricsF(gaugeValueFont()).horizontalAdvance(value);
        painter.setFont(gaugeTitleFont());
        painter.setPen(VornGlassTokens::textSecondary());
        painter.drawText(rtl ? textRow.adjusted(valueWidth + 6, 0, 0, 0) : textRow.adjusted(0, 0, -valueWidth - 6, 0),
                         VornSuiteWidgetValues::leading(rtl) | Qt::AlignVCenter,
                         QFontMetricsF(gaugeTitleFont())
                             .elidedText(QString::fromStdString(gauge.title), Qt::ElideRight,
                                         std::max(0.0, r.width() - valueWidth - 6)));
        const QRectF bar(r.left(), r.bottom() - 6, r.width(), 6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VornSuiteWidgetValues::withAlpha(Qt::white, 0.08));
        painter.drawRoundedRect(bar, 3, 3);
        const double fill = VornGaugeCardModel::fillWidth(gauge.fraction, bar.width());
        if (fill > 0) {
            // A right-to-left bar grows from the right edge. The gradient follows the same
            // direction, from the full tint where the bar starts to 55 % of its opacity at the
            // moving end.
            const QRectF filled(rtl ? bar.right() - fill : bar.left(), bar.top(), fill, bar.height());
            QLinearGradient gradient(rtl ? filled.topRight() : filled.topLeft(), rtl ? filled.topLeft() : filled.topRight());
            gradient.setColorAt(0, gauge.tint);
            gradient.setColorAt(1, VornSuiteWidgetValues::withAlpha(gauge.tint, 0.55));
            painter.setBrush(gradient);
            painter.drawRoundedRect(filled, 3, 3);
        }
    }

    for (std::size_t i = 0; i < 4; ++i) {
        const auto& stat = m_model.stats[i];
        const QRectF r = g.stats[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(VornGlassTokens::surface1());
        painter.drawRoundedRect(r, 8, 8);
        const QRectF content = r.adjusted(9, 7, -9, -7);
        double y = content.top();
        // Draws one line at y and moves y below it, so the calls must come in reading order. The
        // step of 2 is the gap counted in statHeight.
        auto line = [&](const std::string& text, const QFont& font, const QColor& ink, Qt::TextElideMode elide) {
            const QFontMetricsF metrics(font);
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(QRectF(content.left(), y, content.width(), metrics.height()),
                             VornSuiteWidgetValues::leading(rtl) | Qt::AlignVCenter,
                             metrics.elidedText(QString::fromStdString(text), elide, content.width()));
            y += metrics.height() + 2;
        };
        line(stat.label, statLabelFont(), VornGlassTokens::textMuted(), Qt::ElideRight);
        QFont valueFont = statValueFont();
        const double needed = textAdvance(valueFont, stat.value);
        if (needed > content.width()) { // shrink to 80 % before truncating
            // A text needing 200 in a width of 170 is scaled by 0.85; one needing 300 stops at 0.8
            // and is then elided by line.
            const double scale = std::max(0.8, content.width() / needed);
            // Qt gives -1 as the pixel size of a font set in points, so the unit actually in use
            // is the one scaled.
            if (valueFont.pixelSize() > 0)
                valueFont.setPixelSize(std::max(1, int(std::floor(valueFont.pixelSize() * scale))));
            else
                valueFont.setPointSizeF(valueFont.pointSizeF() * scale);
        }
        line(stat.value, valueFont, stat.tint, Qt::ElideRight);
        // Eliding in the middle keeps both the start and the end of a long list of names. A tile
        // without a detail leaves the line blank when another tile has one.
        if (!stat.detail.empty())
            line(stat.detail, statDetailFont(), VornGlassTokens::textSecondary(), Qt::ElideMiddle);
    }
}
