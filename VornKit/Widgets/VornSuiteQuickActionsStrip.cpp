/*
 * Offers one-tap commands to the other suite apps as a sideways-scrolling row of capsule buttons.
 * New status is turned into a plain list of chips first, and widgets are only rebuilt when that
 * list differs from the one on screen. A click hands its chip to one of two delivery routes, and
 * the result text goes to the host's feedback callback. Scrolling, resizing and a change of layout
 * direction all lead to one function that recomputes which edges fade.
 */
#include "VornKit/Widgets/VornSuiteQuickActionsStrip.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {

// Built on first use and kept for the life of the program, so callers may hold the returned
// reference.
const QColor& pink()
{
    static const QColor colour = vornColor(0xFF6B81);
    return colour;
}

// One capsule chip: symbol and title in the tint (white when emphasised).
class ChipButton final : public QAbstractButton {
public:
    // The title goes into the base class's text, and both measuring and painting read it back from
    // there.
    ChipButton(const VornQuickActionChip& chip, bool compact, QWidget* parent)
        : QAbstractButton(parent), m_chip(chip), m_compact(compact),
          m_font(vornFont(compact ? 10 : 11, vornSemibold))
    {
        setText(QString::fromStdString(chip.title));
        setToolTip(QString::fromStdString(chip.help));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        // Fixed keeps the layout from squeezing a chip below its hint, so a row that is too wide
        // scrolls instead.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Adds two side paddings, the symbol, a gap of 5 and the text. A compact chip whose title is
    // 60 wide needs 16 + 10.5 + 5 + 60 = 91.5, rounded up to 92. These numbers are repeated in
    // paintEvent and must change together, or the text gets clipped.
    QSize sizeHint() const override
    {
        const double symbol = m_compact ? 10.5 : 11.5;
        const QFontMetricsF metrics(m_font);
        const double padX = m_compact ? 8 : 10, padY = m_compact ? 4 : 5;
        return {int(std::ceil(2 * padX + symbol + 5 + metrics.horizontalAdvance(text()))),
                int(std::ceil(2 * padY + std::max(metrics.height(), symbol)))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the 1-wide outline on pixel centres, which keeps it crisp
        // and inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor& tint = m_chip.tint;
        painter.setPen(QPen(VornSuiteWidgetValues::withAlpha(tint, m_chip.emphasized ? 0.65 : 0.32), 1));
        // Holding the button down adds 0.1 to the fill's opacity: 0.14 becomes 0.24, and 0.30
        // becomes 0.40 on an emphasised chip.
        painter.setBrush(VornSuiteWidgetValues::withAlpha(tint, (m_chip.emphasized ? 0.30 : 0.14) + (isDown() ? 0.1 : 0)));
        painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink = m_chip.emphasized ? QColor(Qt::white) : tint;
        const double symbol = m_compact ? 10.5 : 11.5;
        const double padX = m_compact ? 8 : 10;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Right to left mirrors the chip. At a compact width of 92 the symbol starts at 92 - 8 -
        // 10.5 = 73.5, and the text runs from 8 for 60.5, ending 5 short of it.
        const double symbolLeft = rtl ? width() - padX - symbol : padX;
        VornSymbols::paint(painter, QRectF(symbolLeft, (height() - symbol) / 2, symbol, symbol), m_chip.symbol, ink);
        painter.setFont(m_font);
        painter.setPen(ink);
        const QRectF textRect = rtl ? QRectF(padX, 0, width() - 2 * padX - symbol - 5, height())
                                    : QRectF(padX + symbol + 5, 0, width() - 2 * padX - symbol - 5, height());
        painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }

private:
    VornQuickActionChip m_chip;
    bool m_compact;
    QFont m_font;
};

// "Suite Actions" with its grid symbol, in textMuted.
class TitleBlock final : public QWidget {
public:
    TitleBlock(QString title, QWidget* parent) : QWidget(parent), m_title(std::move(title)), m_font(vornFont(10.5, QFont::Bold))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Reads the member because the parameter has already been moved from.
        setAccessibleName(m_title);
    }
    // Symbol 10, gap 5, text and 2 spare; the 15 in paintEvent is the same symbol plus gap.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        return {int(std::ceil(10 + 5 + metrics.horizontalAdvance(m_title) + 2)), int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        VornSymbols::paint(painter, QRectF(rtl ? width() - 10 : 0, (height() - 10) / 2.0, 10, 10),
                           "square.grid.2x2.fill", VornGlassTokens::textMuted());
        painter.setFont(m_font);
        painter.setPen(VornGlassTokens::textMuted());
        painter.drawText(rtl ? QRectF(0, 0, width() - 15, height()) : QRectF(15, 0, width() - 15, height()),
                         Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_title);
    }

private:
    QString m_title;
    QFont m_font;
};

} // namespace

// Depends on its arguments alone and adds chips in a fixed app order, so equal input gives an
// equal list, which rebuild needs for its comparison. For example, with fintry as the current app,
// both others reachable and 3 frozen apps, the full strip gets 3 + 4 = 7 chips and the compact one
// 2 + 3 = 5. The predicate is called during the build and not kept.
VornQuickActionsModel VornQuickActionsModel::make(VornSuiteApp currentApp,
                                                  const std::optional<VornVirtualMemorySummary>& vmSummary,
                                                  const std::optional<DorrowLiveStatus>& killStatus,
                                                  VornLanguage language, bool compact,
                                                  const std::function<bool(VornSuiteApp)>& reachable)
{
    using K = VornSuiteCommandKind;
    const auto t = [language](std::string_view en, std::string_view tr) { return vornText(en, tr, language); };
    // The host app never gets chips for itself, and the predicate isn't asked about it.
    const auto shown = [&](VornSuiteApp app) { return app != currentApp && reachable(app); };
    const QColor& violet = VornSuiteWidgetValues::violet();
    const QColor& cyan = VornSuiteWidgetValues::cyan();
    VornQuickActionsModel model;
    auto add = [&](VornQuickActionChip chip) { model.chips.push_back(std::move(chip)); };
    const VornSuiteApp kelvane = VornSuiteApp::kelvane, dorrow = VornSuiteApp::dorrow, fintry = VornSuiteApp::fintry;
    if (shown(kelvane)) {
        add({t("Smart RAM Offload", "Akıllı RAM Aç"), "bolt.fill",
             t("Trigger Kelvane smart memory offload in the background",
               "Arka planda Kelvane akıllı bellek rahatlatmayı çalıştır"),
             violet, false, kelvane, K::memorySmartOffload,
             t("Sent Smart RAM Offload to Kelvane", "Kelvane Akıllı RAM Açma tetiklendi")});
        // Without a summary, or with a count of zero, there is nothing to thaw and the chip is
        // left out. A count of 3 gives "Thaw Apps (3)".
        if (vmSummary && vmSummary->frozenAppCount >= 1) {
            const std::string n = std::to_string(vmSummary->frozenAppCount);
            add({t("Thaw Apps (", "Donukları Uyandır (") + n + ")", "sun.max.fill",
                 t("Resume all apps frozen by Kelvane", "Kelvane tarafından dondurulan tüm uygulamaları uyandır"),
                 VornGlassTokens::warning(), false, kelvane, K::memoryThawAll,
                 t("Sent Thaw All command to Kelvane", "Kelvane tüm donukları uyandırma komutu gönderildi")});
        }
        if (!compact)
            add({t("Virtual Disk Lab", "Sanal Disk Lab"), "externaldrive.badge.timemachine",
                 t("Open Kelvane Virtual Disk & mmap Pool Lab", "Kelvane Sanal Disk ve Bellek Havuzu Laboratuvarını aç"),
                 violet, false, kelvane, K::memoryOpenVirtualDiskLab,
                 t("Opening Kelvane Virtual Disk Lab", "Kelvane Sanal Disk Laboratuvarı açılıyor")});
    }
    if (shown(dorrow)) {
        // Unlike the thaw chip, this one stays when there is no count; a count of at least 1 only
        // adds the suffix and the emphasis. With 2 it reads "Kill Frozen (2)" in white.
        const bool counted = killStatus && killStatus->problematicCount >= 1;
        std::string kill = t("Kill Frozen", "Donmuşları Öldür");
        if (counted)
            kill += " (" + std::to_string(killStatus->problematicCount) + ")";
        add({kill, "xmark.octagon.fill",
             t("Terminate unresponsive or frozen apps via Dorrow",
               "Yanıt vermeyen/donmuş uygulamaları Dorrow ile sonlandır"),
             VornGlassTokens::danger(), counted, dorrow, K::processEndAllFrozen,
             t("Sent Kill All Frozen command to Dorrow", "Dorrow'e donmuş uygulamaları öldürme komutu gönderildi")});
        add({t("Target Window", "Pencere Hedefle"), "scope",
             t("Activate Dorrow crosshair to click-kill any frozen window",
               "Herhangi bir donmuş pencereyi tıklayıp öldürmek için Dorrow nişangahını aç"),
             pink(), false, dorrow, K::processPickFrozenWindow,
             t("Dorrow window targeter activated", "Dorrow pencere hedefleme nişangahı açıldı")});
        add({t("Quick Kill HUD", "Hızlı Öldür HUD"), "bolt.circle.fill",
             t("Toggle Dorrow floating Quick Kill HUD", "Dorrow yüzen Hızlı Öldürme panelini aç/kapat"), pink(), false,
             dorrow, K::processToggleQuickKillPanel, t("Toggled Dorrow Quick HUD", "Dorrow Hızlı Öldür HUD açıldı/kapatıldı")});
        if (!compact)
            add({t("24h Usage", "24s Analiz"), "chart.bar.xaxis",
                 t("Open Dorrow 24h CPU / RAM / Disk analytics", "Dorrow 24 saatlik CPU / RAM / Disk analizini aç"),
                 pink(), false, dorrow, K::processOpenUsageAnalytics,
                 t("Opening Dorrow 24h Analytics", "Dorrow 24 Saatlik Analiz açılıyor")});
    }
    if (shown(fintry)) {
        add({"Fintry HUD", "rectangle.inset.topright.filled",
             t("Show or hide the Fintry floating desktop telemetry HUD", "Fintry masaüstü yüzen sensör HUD'unu aç/kapat"),
             cyan, false, fintry, K::monitorToggleSensorPanel,
             t("Toggled Fintry Floating HUD", "Fintry Masaüstü HUD açıldı/kapatıldı")});
        if (!compact)
            add({t("Thermals & Fan", "Sıcaklık & Fan"), "thermometer.medium",
                 t("Open Fintry live thermal sensors, fan RPM & power view",
                   "Fintry canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç"),
                 cyan, false, fintry, K::monitorOpenThermals,
                 t("Opening Fintry Thermals & Power", "Fintry Sıcaklık ve Fan ekranı açılıyor")});
    }
    return model;
}

// The scroll area, row and fade effect must all exist before the closing rebuild, which fills the
// row and sets the strip's height.
VornSuiteQuickActionsStrip::VornSuiteQuickActionsStrip(VornSuiteApp currentApp,
                                                       std::optional<VornVirtualMemorySummary> vmSummary,
                                                       std::optional<DorrowLiveStatus> killStatus,
                                                       VornLanguage language, bool compact,
                                                       std::function<void(const std::string&)> onFeedback,
                                                       VornSuiteWidgetCommands commands, QWidget* parent)
    : QWidget(parent), m_currentApp(currentApp), m_vmSummary(std::move(vmSummary)),
      m_killStatus(std::move(killStatus)), m_language(language), m_compact(compact),
      m_onFeedback(std::move(onFeedback)), m_commands(std::move(commands))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(compact ? 2 : 14, compact ? 0 : 7, compact ? 2 : 14, compact ? 0 : 7);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Hidden bars still keep their range and value, which the wheel handling and the fade both
    // work from.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row widen to the viewport and follow its own layout when the chips change.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet("QScrollArea { background: transparent; }");
    // Wheel events over the row arrive at the viewport, so the filter sits there and not on the
    // scroll area.
    m_scroll->viewport()->installEventFilter(this);
    m_row = new QWidget;
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(compact ? 6 : 8);
    // The scroll area takes ownership of the row here, which is why it was created without a
    // parent.
    m_scroll->setWidget(m_row);
    m_row->setAutoFillBackground(false); // setWidget turns it on; the strip paints its own ground
    layout->addWidget(m_scroll);
    // No bars: an edge that hides chips fades out instead, so the row reads as scrollable.
    m_fade = new QGraphicsOpacityEffect(m_scroll);
    m_fade->setOpacity(1);
    // Stays off while no chip is hidden, so the row is painted directly without passing through
    // the mask.
    m_fade->setEnabled(false);
    m_scroll->setGraphicsEffect(m_fade);
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The value changes when the row is scrolled, the range when the row or the viewport changes
    // width; either can change which edges hide chips.
    connect(bar, &QScrollBar::valueChanged, this, [this] { updateFade(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { updateFade(); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rebuild();
}

// Replaces both snapshots, so an empty argument clears the earlier one rather than keeping it.
void VornSuiteQuickActionsStrip::setStatus(std::optional<VornVirtualMemorySummary> vmSummary,
                                           std::optional<DorrowLiveStatus> killStatus)
{
    m_vmSummary = std::move(vmSummary);
    m_killStatus = std::move(killStatus);
    rebuild();
}

// Reachability is asked again on each call, so an app that has come or gone shows up with the next
// status. The early return needs existing buttons: with an empty row the function runs on to the
// end, which is what hides the scroll area and sets the height to 0 on a first call without chips.
void VornSuiteQuickActionsStrip::rebuild()
{
    const auto reachable = [this](VornSuiteApp app) { return m_commands.isReachable(app); };
    VornQuickActionsModel model =
        VornQuickActionsModel::make(m_currentApp, m_vmSummary, m_killStatus, m_language, m_compact, reachable);
    // Hosts feed snapshots often; chips that stay the same keep their buttons (and a press).
    if (!m_chips.empty() && model.chips == m_model.chips)
        return;
    m_model = std::move(model);
    // The trailing stretch is an item without a widget; deleting its null widget pointer does
    // nothing.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers refer to the buttons just deleted, so they must go before new ones are added.
    m_chips.clear();
    if (!m_model.chips.empty()) {
        // Shown at once: children made in a strip already on screen start hidden, and the row's
        // height would leave them out.
        if (!m_compact) {
            auto* title = new TitleBlock(vornText("Suite Actions", "Suite Hızlı İşlemler", m_language).c_str(), m_row);
            m_rowLayout->addWidget(title);
            title->show();
        }
        for (const VornQuickActionChip& chip : m_model.chips) {
            auto* button = new ChipButton(chip, m_compact, m_row);
            // The chip is captured by value because the loop variable refers into m_model, which a
            // later rebuild replaces.
            connect(button, &QAbstractButton::clicked, this, [this, chip] { trigger(chip); });
            m_rowLayout->addWidget(button);
            button->show();
            m_chips.push_back(button);
        }
        // Takes up spare width so that a short row stays at its leading edge.
        m_rowLayout->addStretch(1);
    }
    // Nothing reachable: no title, no background, no height.
    m_scroll->setVisible(!m_model.chips.empty());
    // With chips 23 high as the tallest item, the full strip gets 23 + 7 + 7 = 37.
    const int height = m_model.chips.empty() ? 0 : sizeHint().height();
    setFixedHeight(height);
    updateGeometry();
    update();
}

// Asks the row's layout directly, as a scroll area caps its own hint and wouldn't report the full
// row.
QSize VornSuiteQuickActionsStrip::sizeHint() const
{
    if (m_model.chips.empty())
        return {0, 0};
    const QMargins margins = layout()->contentsMargins();
    const QSize row = m_rowLayout->sizeHint();
    return {row.width() + margins.left() + margins.right(), row.height() + margins.top() + margins.bottom()};
}

// Zero width lets the host make the strip narrower than its chips; the height is still demanded in
// full.
QSize VornSuiteQuickActionsStrip::minimumSizeHint() const { return {0, sizeHint().height()}; }

void VornSuiteQuickActionsStrip::paintEvent(QPaintEvent*)
{
    // The compact strip paints no ground, so whatever lies behind it shows through.
    if (m_compact || m_model.chips.empty())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), VornGlassTokens::surface1());
}

void VornSuiteQuickActionsStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The mask is built from the width, so it must be redone even when the scroll range stays the
    // same.
    updateFade();
}

// A direction change swaps the side on which the row starts, possibly without any scroll bar
// signal.
void VornSuiteQuickActionsStrip::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        updateFade();
}

void VornSuiteQuickActionsStrip::updateFade()
{
    // The scroll area keeps the row's start at value 0: the left edge left to right, the right
    // edge right to left.
    const QScrollBar* bar = m_scroll->horizontalScrollBar();
    // The width that doesn't fit, 0 when the whole row is visible. A row of 500 in a viewport of
    // 300 hides 200; scrolled to 50 left to right, that is 50 on the left and 150 on the right, so
    // both edges fade. Right to left at value 0, all 200 lie on the left.
    const int hidden = bar->maximum() - bar->minimum();
    const int beforeStart = bar->value() - bar->minimum();
    const int left = isRightToLeft() ? hidden - beforeStart : beforeStart;
    const int right = hidden - left;
    Qt::Edges faded;
    if (left > 0)
        faded |= Qt::LeftEdge;
    if (right > 0)
        faded |= Qt::RightEdge;
    m_faded = faded;
    m_fade->setEnabled(faded != Qt::Edges());
    // At least 1, so the division below holds before the strip has any width.
    const double width = std::max(1, m_scroll->width());
    // The fade is 40 wide, given as a fraction: 0.1 at a width of 400. The cap matters below a
    // width of about 89 and keeps the two middle stops in order.
    const double ramp = std::min(0.45, 40 / width);
    QLinearGradient mask(0, 0, width, 0);
    // Only alpha counts in the mask: 0 erases the edge, while 255 leaves that side flat and
    // unfaded.
    mask.setColorAt(0, QColor(0, 0, 0, faded & Qt::LeftEdge ? 0 : 255));
    mask.setColorAt(ramp, Qt::black);
    mask.setColorAt(1 - ramp, Qt::black);
    mask.setColorAt(1, QColor(0, 0, 0, faded & Qt::RightEdge ? 0 : 255));
    m_fade->setOpacityMask(mask);
}

bool VornSuiteQuickActionsStrip::eventFilter(QObject* watched, QEvent* event)
{
    // An ordinary wheel scrolls the row sideways, as it has no vertical extent.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        // A sideways movement wins; the vertical one is used when there is none.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // A usual notch of 120 moves the row by 60, and a negative delta scrolls forward: -120
        // takes the value from 50 to 110. The scroll bar clamps the result to its range.
        bar->setValue(bar->value() - step / 2);
        // Swallows the event, so the scroll area doesn't handle it a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Headless kinds hand the success text and the callback over to runHeadless. For the others the
// outcome is returned right here and turned into the report text.
void VornSuiteQuickActionsStrip::trigger(const VornQuickActionChip& chip)
{
    if (VornSuiteCommandKinds::isHeadlessFeature(chip.kind)) {
        m_commands.runHeadless(chip.kind, m_currentApp, chip.target, chip.success, m_language, m_onFeedback);
        return;
    }
    const VornCommandFileOutcome outcome = m_commands.sendCommandFile(chip.kind, m_currentApp, chip.target);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_onFeedback)
        m_onFeedback(VornSuiteWidgetTexts::commandFileReport(outcome, chip.target, m_language, chip.success));
}
