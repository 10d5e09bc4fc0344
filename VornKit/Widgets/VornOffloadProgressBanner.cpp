/*
 * Draws the state of an offload run in one widget and hands clicks on its button to the host's
 * callbacks. setProgress() turns a record into a VornOffloadBannerModel, and layout, painting and
 * hit testing read that model instead of the record. geometry() is the one source of positions:
 * height, button area and painting each compute it afresh, so they agree while width and model
 * stay the same. The spinner is a chain of scheduled frames that updateSpinning() starts or stops;
 * it has to be called after a change to the running state, the visibility or the animation
 * setting.
 */
#include "VornKit/Widgets/VornOffloadProgressBanner.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornByteFormatter.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "VornKit/Widgets/VornSuiteWidgetValues.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// geometry() measures with this set and paintEvent() draws with it, both built from the same flag;
// if the two differed, text would no longer fit its boxes. The pill font has one size because
// pills appear in the full layout alone.
struct Fonts {
    QFont badge, title, bytes, percent, button, detail, pill;
    explicit Fonts(bool compact)
        : badge(vornFont(compact ? 9 : 9.5, QFont::Bold, true)),
          title(vornFont(compact ? 11 : 12.5, vornSemibold)),
          bytes(vornFont(compact ? 9.5 : 10.5, vornSemibold, true)),
          percent(vornFont(compact ? 10.5 : 11.5, QFont::Bold, true)),
          button(vornFont(compact ? 9.5 : 10.5, vornSemibold)),
          detail(vornFont(compact ? 9.5 : 10.5, QFont::Normal, true)),
          pill(vornFont(9.5, vornSemibold))
    {
    }
};

constexpr double kTurnSeconds = 1.0;
// With 30 frames to a one-second turn the arc moves about 12 degrees per frame. The angle itself
// comes from the clock, so a late frame costs smoothness, not speed.
constexpr double kFrameSeconds = 1.0 / 30;

// Fractional metrics, so a box built from this width is not rounded down below what the text
// needs.
double textWidth(const QFont& font, const std::string& text)
{
    return QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text));
}

} // namespace

VornOffloadBannerModel VornOffloadBannerModel::make(const KelvaneOffloadLiveProgress& progress,
                                                    VornLanguage language, bool compact, bool hasCancel,
                                                    bool hasDismiss)
{
    VornOffloadBannerModel model;
    // A finished summary outranks pressure: it gets the success colour even if livePressure still
    // says critical. A pressure text that is neither critical nor warning falls back to violet.
    if (progress.isCompletedSummary)
        model.accent = VornGlassTokens::success();
    else if (progress.livePressure == "critical")
        model.accent = VornGlassTokens::danger();
    else if (progress.livePressure == "warning")
        model.accent = VornGlassTokens::warning();
    else
        model.accent = VornSuiteWidgetValues::violet();
    model.running = progress.isRunning;
    model.compact = compact;
    const std::string steps = std::to_string(progress.stepIndex) + "/" + std::to_string(progress.totalSteps);
    model.badge = progress.isCompletedSummary ? vornText("DONE", "TAMAMLANDI", language)
                                              : vornText("STEP ", "ADIM ", language) + steps;
    model.title = vornText(progress.phaseTitleEN, progress.phaseTitleTR, language);
    // Byte counts need a running record and a positive target. Otherwise the text stays empty and
    // geometry() leaves its room to the title.
    if (progress.isRunning && progress.targetBytes > 0)
        model.bytes = VornByteFormatter::format(progress.allocatedBytes) + " / " +
                      VornByteFormatter::format(progress.targetBytes);
    // NaN and infinity become 0 here, before the percentage is rounded from the fraction and
    // fillWidth() scales it. A negative fraction passes through, and fillWidth() gives it no
    // width.
    model.fraction = std::isfinite(progress.fractionCompleted) ? progress.fractionCompleted : 0;
    model.percent = std::to_string(VornSuiteWidgetValues::roundedPercent(model.fraction * 100)) + "%";
    model.detail = vornText(progress.detailEN, progress.detailTR, language);
    // The two flags exclude each other, since one needs a running record and the other a stopped
    // one, so geometry() has at most one button to place.
    model.showCancel = progress.isRunning && hasCancel;
    model.showDismiss = !progress.isRunning && hasDismiss;
    static constexpr std::array<std::pair<const char*, const char*>, 4> titles{{
        {"1. Measure RAM", "1. Bellek Ölçümü"},
        {"2. Freeze Idle Apps", "2. Pasifleri Dondur"},
        {"3. Swap Wave", "3. Swap Dalgası"},
        {"4. Release & Verify", "4. İade & Sonuç"},
    }};
    for (std::size_t i = 0; i < 4; ++i) {
        // Step numbers start at 1, the array at 0. Running at stepIndex 2, pill 0 is done, pill 1
        // active, pills 2 and 3 pending. doneActive arises for the current step when a completed
        // summary is still marked as running.
        const auto index = static_cast<std::int64_t>(i + 1);
        const bool done = progress.isCompletedSummary || index < progress.stepIndex;
        const bool active = progress.isRunning && index == progress.stepIndex;
        model.steps[i] = done ? (active ? VornOffloadStepState::doneActive : VornOffloadStepState::done)
                              : (active ? VornOffloadStepState::active : VornOffloadStepState::pending);
        model.stepTitles[i] = vornText(titles[i].first, titles[i].second, language);
    }
    return model;
}

double VornOffloadBannerModel::fillWidth(double track) const
{
    // The negated comparison sends NaN to 0 along with zero and negative fractions.
    if (!(fraction > 0))
        return 0;
    // On a track of 300, a fraction of 0.01 gives 3 and is raised to 6, while 0.5 gives 150. The
    // result can exceed the track; paintEvent() limits it.
    return std::max(6.0, fraction * track);
}

// Positions for one width, in widget coordinates. An item left out of the layout keeps its empty
// default, which paintEvent() tests for on the detail line.
struct VornOffloadProgressBanner::Geometry {
    QRectF indicator, badge, title, bytes, percent, button, bar, detail;
    std::array<QRectF, 4> pills;
    bool hasPills = false;
    double height = 0;
};

VornOffloadProgressBanner::VornOffloadProgressBanner(KelvaneOffloadLiveProgress progress, VornLanguage language,
                                                     bool compact, std::function<void()> onCancel,
                                                     std::function<void()> onDismiss, QWidget* parent,
                                                     VornScheduler* scheduler, VornDesktopSettings* settings)
    : QWidget(parent), m_language(language), m_compact(compact), m_onCancel(std::move(onCancel)),
      m_onDismiss(std::move(onDismiss)), m_scheduler(scheduler ? *scheduler : VornScheduler::system()),
      m_settings(settings ? *settings : VornDesktopSettings::system())
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height depends on width because the pills wrap into fewer columns and a compact detail text
    // may need a second line. This flag makes layouts ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_spinOrigin = m_scheduler.now();
    // Passing this as the context ends the connection with the banner. When animations are turned
    // off, the frame chain stops and the repaint puts the arc back at its rest angle.
    connect(&m_settings, &VornDesktopSettings::changed, this, [this] {
        updateSpinning();
        update();
    });
    // Comes last because it builds the model from the language, layout flag and callbacks set
    // above. The widget is not visible yet, so the first frame is scheduled later, from
    // showEvent().
    setProgress(std::move(progress));
}

// The pending frame's callback holds a bare this, so it must not run once the widget is gone.
VornOffloadProgressBanner::~VornOffloadProgressBanner() { m_tick.cancel(); }

void VornOffloadProgressBanner::updateSpinning()
{
    const bool spin = m_model.running && isVisible() && m_settings.animationsEnabled();
    if (!spin) {
        m_tick.cancel();
        return;
    }
    // A frame already on its way is kept. Without this test each setProgress() during a run would
    // replace it, and fast updates could keep pushing the repaint back.
    if (m_tick.isPending())
        return;
    // Each frame repaints, then asks for the next one through the full check above, so the chain
    // ends by itself once the run stops. This relies on a fired task no longer counting as
    // pending.
    m_tick = m_scheduler.after(kFrameSeconds, [this] {
        update();
        updateSpinning();
    });
}

double VornOffloadProgressBanner::indicatorAngle() const
{
    if (!m_model.running || !m_settings.animationsEnabled())
        return 0;
    // The angle is the fractional part of the elapsed turns: 2.25 seconds after the origin gives
    // 0.25, so 90 degrees. setProgress() leaves the origin alone, so the arc does not jump when a
    // new record arrives.
    const double turns = (m_scheduler.now() - m_spinOrigin) / kTurnSeconds;
    return (turns - std::floor(turns)) * 360;
}

void VornOffloadProgressBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateSpinning();
}

void VornOffloadProgressBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateSpinning();
}

void VornOffloadProgressBanner::setProgress(KelvaneOffloadLiveProgress progress)
{
    m_progress = std::move(progress);
    // The model learns only whether the callbacks are set; an empty one hides its button.
    m_model = VornOffloadBannerModel::make(m_progress, m_language, m_compact, bool(m_onCancel), bool(m_onDismiss));
    setAccessibleName(QString::fromStdString(m_model.badge + " " + m_model.title + " " + m_model.percent));
    updateSpinning();
    // The height can change with the record, for instance when a detail text appears, so the
    // parent layout has to ask for it again.
    updateGeometry();
    update();
}

// Places the header from both ends, then stacks bar, detail and pills downwards with a running y,
// all as if left to right. It stores nothing in the widget, so heightForWidth() can try widths the
// banner does not have.
VornOffloadProgressBanner::Geometry VornOffloadProgressBanner::geometry(double width) const
{
    const Fonts fonts(m_compact);
    const double padX = m_compact ? 10 : 14, padY = m_compact ? 8 : 10, spacing = m_compact ? 6 : 8;
    const double inner = std::max(0.0, width - 2 * padX);
    Geometry g;

    const double indicatorSize = m_compact ? 12 : 14;
    const QSizeF badgeSize(textWidth(fonts.badge, m_model.badge) + 12, QFontMetricsF(fonts.badge).height() + 4);
    const double titleHeight = QFontMetricsF(fonts.title).height();
    QSizeF buttonSize;
    if (m_model.showCancel)
        buttonSize = {textWidth(fonts.button, vornText("Cancel", "İptal", m_language)) + 20,
                      QFontMetricsF(fonts.button).height() + 8};
    else if (m_model.showDismiss)
        buttonSize = {18, 18};
    // The tallest header item sets the row height and the others are centred on it, so a visible
    // button can make the whole banner taller.
    const double rowHeight = std::max({indicatorSize, badgeSize.height(), titleHeight, buttonSize.height()});
    const double cy = padY + rowHeight / 2;
    auto centred = [cy](double x, QSizeF size) { return QRectF(x, cy - size.height() / 2, size.width(), size.height()); };

    // Trailing items first, from the right edge; the title takes what is left.
    double right = padX + inner;
    // At width 560 in the full layout, right starts at 546. An 18 wide dismiss button takes 528 to
    // 546 and leaves 520 as the right edge of the percentage.
    if (!buttonSize.isEmpty()) {
        g.button = centred(right - buttonSize.width(), buttonSize);
        right = g.button.left() - 8;
    }
    const double percentWidth = textWidth(fonts.percent, m_model.percent);
    g.percent = centred(right - percentWidth, {percentWidth, QFontMetricsF(fonts.percent).height()});
    right = g.percent.left() - 8;
    if (!m_model.bytes.empty()) {
        const double bytesWidth = textWidth(fonts.bytes, m_model.bytes);
        g.bytes = centred(right - bytesWidth, {bytesWidth, QFontMetricsF(fonts.bytes).height()});
        right = g.bytes.left() - 8;
    }
    right -= 4; // the spacer's minimum
    g.indicator = centred(padX, {indicatorSize, indicatorSize});
    g.badge = centred(g.indicator.right() + 8, badgeSize);
    // On a narrow banner the trailing items can reach back past the badge; the clamp then gives
    // the title width 0 instead of a negative one.
    g.title = centred(g.badge.right() + 8, {std::max(0.0, right - g.badge.right() - 8), titleHeight});

    double y = padY + rowHeight + spacing;
    const double barHeight = m_compact ? 5 : 7;
    g.bar = QRectF(padX, y, inner, barHeight);
    y += barHeight;

    if (!m_model.detail.empty()) {
        const QFontMetricsF metrics(fonts.detail);
        const int lines = m_compact ? 2 : 1;
        // Wraps the text at the inner width with practically unlimited height to learn what it
        // needs. The result is then cut to two lines when compact and one otherwise, but never
        // falls below the height of one line.
        const QRectF needed = metrics.boundingRect(QRectF(0, 0, inner, 1e6), Qt::TextWordWrap,
                                                   QString::fromStdString(m_model.detail));
        const double height = std::min(needed.height(), lines * metrics.lineSpacing());
        y += spacing;
        g.detail = QRectF(padX, y, inner, std::max(height, metrics.height()));
        y += g.detail.height();
    }

    if (!m_compact) {
        g.hasPills = true;
        const int columns = VornSuiteWidgetValues::adaptiveColumns(inner, 135, 6);
        // The gaps of 6 lie between columns, so there is one fewer than columns: an inner width of
        // 532 in two columns gives (532 - 6) / 2 = 263 per pill.
        const double columnWidth = (inner - (columns - 1) * 6) / columns;
        const double pillHeight = QFontMetricsF(fonts.pill).height() + 6;
        y += spacing;
        for (int i = 0; i < 4; ++i) {
            const int row = i / columns, column = i % columns;
            g.pills[std::size_t(i)] =
                QRectF(padX + column * (columnWidth + 6), y + row * (pillHeight + 6), columnWidth, pillHeight);
        }
        // Integer division rounded up: two columns give 5 / 2 = 2 rows, three give 6 / 3 = 2, four
        // give 7 / 4 = 1. The pill with i = 2 in two columns lands in row 1, column 0.
        const int rows = (4 + columns - 1) / columns;
        y += rows * pillHeight + (rows - 1) * 6;
    }
    g.height = y + padY;
    // Mirroring waits until everything is placed, so the steps above need no second set of rules
    // for right to left.
    if (isRightToLeft()) {
        for (QRectF* rect : {&g.indicator, &g.badge, &g.title, &g.bytes, &g.percent, &g.button, &g.bar, &g.detail})
            *rect = VornSuiteWidgetValues::mirrored(*rect, width, true);
        for (QRectF& pill : g.pills)
            pill = VornSuiteWidgetValues::mirrored(pill, width, true);
    }
    return g;
}

QRectF VornOffloadProgressBanner::buttonRect() const { return geometry(width()).button; }

QSize VornOffloadProgressBanner::sizeHint() const
{
    const int width = m_compact ? 360 : 560;
    return {width, heightForWidth(width)};
}

QSize VornOffloadProgressBanner::minimumSizeHint() const { return {200, heightForWidth(200)}; }

int VornOffloadProgressBanner::heightForWidth(int width) const
{
    // Rounded up, since a height cut to whole pixels would clip the bottom edge.
    return int(std::ceil(geometry(width).height));
}

void VornOffloadProgressBanner::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry(width());
    const Fonts fonts(m_compact);
    const QColor& accent = m_model.accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double radius = m_compact ? 10 : 11;
    // Half a pixel inwards puts the middle of the 1 wide pen on pixel centres, which keeps the
    // outline sharp and inside the widget.
    const QRectF frame = QRectF(0, 0, width(), g.height).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(VornSuiteWidgetValues::withAlpha(accent, 0.4), 1));
    painter.setBrush(VornSuiteWidgetValues::withAlpha(accent, 0.12));
    painter.drawRoundedRect(frame, radius, radius);

    // Running indicator: a three-quarter arc turning clockwise (still under reduced motion), else the seal.
    if (m_model.running) {
        painter.setPen(QPen(VornGlassTokens::textSecondary(), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt measures arcs in sixteenths of a degree, counterclockwise from 3 o'clock. Angle 0
        // gives 1440, which is 12 o'clock, and angle 90 gives 0, which is 3 o'clock. The negative
        // span draws the arc clockwise from there.
        const int start = int(std::lround((90 - indicatorAngle()) * 16));
        painter.drawArc(g.indicator.adjusted(1.5, 1.5, -1.5, -1.5), start, -270 * 16);
    } else {
        VornSymbols::paint(painter, g.indicator, "checkmark.seal.fill", VornGlassTokens::success());
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(VornSuiteWidgetValues::withAlpha(accent, 0.24));
    painter.drawRoundedRect(g.badge, g.badge.height() / 2, g.badge.height() / 2);
    painter.setFont(fonts.badge);
    painter.setPen(accent);
    painter.drawText(g.badge, Qt::AlignCenter, QString::fromStdString(m_model.badge));

    const bool rtl = isRightToLeft();
    painter.setFont(fonts.title);
    painter.setPen(VornGlassTokens::textPrimary());
    // The title is the one header text that gives way when room is short, so it is elided; the
    // other boxes were measured from their own text.
    painter.drawText(g.title, Qt::AlignVCenter | VornSuiteWidgetValues::leading(rtl),
                     QFontMetricsF(fonts.title).elidedText(QString::fromStdString(m_model.title), Qt::ElideRight,
                                                           g.title.width()));
    if (!m_model.bytes.empty()) {
        painter.setFont(fonts.bytes);
        painter.setPen(VornGlassTokens::textSecondary());
        painter.drawText(g.bytes, Qt::AlignCenter, QString::fromStdString(m_model.bytes));
    }
    painter.setFont(fonts.percent);
    painter.setPen(accent);
    painter.drawText(g.percent, Qt::AlignCenter, QString::fromStdString(m_model.percent));

    if (m_model.showCancel) {
        painter.setPen(QPen(VornGlassTokens::borderSubtle(), 1));
        painter.setBrush(m_pressed ? VornGlassTokens::surface3() : VornGlassTokens::surface2());
        painter.drawRoundedRect(g.button.adjusted(0.5, 0.5, -0.5, -0.5), g.button.height() / 2, g.button.height() / 2);
        painter.setFont(fonts.button);
        painter.setPen(VornGlassTokens::textPrimary());
        painter.drawText(g.button, Qt::AlignCenter, vornText("Cancel", "İptal", m_language).c_str());
    } else if (m_model.showDismiss) {
        VornSymbols::paint(painter, g.button.adjusted(4, 4, -4, -4), "xmark",
                           m_pressed ? VornGlassTokens::textPrimary() : VornGlassTokens::textMuted());
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(VornSuiteWidgetValues::withAlpha(Qt::white, 0.10));
    painter.drawRoundedRect(g.bar, g.bar.height() / 2, g.bar.height() / 2);
    // A fraction above 1 stays inside the track on screen; the percentage still shows it.
    const double fill = std::min(m_model.fillWidth(g.bar.width()), g.bar.width());
    if (fill > 0) {
        // The fill grows from the leading edge and is strongest at its head.
        const QRectF filled(rtl ? g.bar.right() - fill : g.bar.left(), g.bar.top(), fill, g.bar.height());
        QLinearGradient gradient(rtl ? filled.topRight() : filled.topLeft(), rtl ? filled.topLeft() : filled.topRight());
        gradient.setColorAt(0, VornSuiteWidgetValues::withAlpha(accent, 0.75));
        gradient.setColorAt(1, accent);
        painter.setBrush(gradient);
        painter.drawRoundedRect(filled, filled.height() / 2, filled.height() / 2);
    }

    if (!g.detail.isEmpty()) {
        painter.setFont(fonts.detail);
        painter.setPen(VornGlassTokens::textSecondary());
        const QString detail = QString::fromStdString(m_model.detail);
        // Compact text wraps within the box that geometry() limited to two lines. The full layout
        // has a single line and elides what does not fit.
        if (m_compact)
            painter.drawText(g.detail, Qt::TextWordWrap | VornSuiteWidgetValues::leading(rtl) | Qt::AlignTop, detail);
        else
            painter.drawText(g.detail, VornSuiteWidgetValues::leading(rtl) | Qt::AlignVCenter,
                             QFontMetricsF(fonts.detail).elidedText(detail, Qt::ElideRight, g.detail.width()));
    }

    if (!g.hasPills)
        return;
    for (std::size_t i = 0; i < 4; ++i) {
        const VornOffloadStepState state = m_model.steps[i];
        const bool done = state == VornOffloadStepState::done || state == VornOffloadStepState::doneActive;
        const QColor colour = done ? VornGlassTokens::success()
                              : state == VornOffloadStepState::active ? accent
                                                                      : VornGlassTokens::textMuted();
        // doneActive takes colour and symbol from done but the stronger fill of an active step, so
        // the current step still stands out in a finished run.
        const double fillAlpha = state == VornOffloadStepState::done ? 0.14
                                 : state == VornOffloadStepState::pending ? 0.06
                                                                          : 0.22;
        const char* symbol = done ? "checkmark.circle.fill"
                             : state == VornOffloadStepState::active ? "bolt.circle.fill"
                                                                     : "circle";
        const QRectF& pill = g.pills[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(VornSuiteWidgetValues::withAlpha(colour, fillAlpha));
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        // A copy, because the weight changes per pill. Eliding and measuring below must use this
        // copy, or the wider semibold text would not match its box.
        QFont font = fonts.pill;
        font.setWeight(state == VornOffloadStepState::pending ? QFont::Normal : vornSemibold);
        const QString title = QString::fromStdString(m_model.stepTitles[i]);
        const double symbolSize = 10;
        // Side padding of 14, the symbol and a gap of 4 come off first: a pill 150 wide leaves 150
        // - 14 - 10 - 4 = 122 for the text.
        const double available = pill.width() - 14 - symbolSize - 4;
        const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, available);
        const double contentWidth = symbolSize + 4 + QFontMetricsF(font).horizontalAdvance(shown);
        const double left = pill.center().x() - contentWidth / 2;
        // Symbol and text are centred as one block. Right to left, the symbol moves to the block's
        // right end and the text starts at its left.
        const double symbolLeft = rtl ? left + contentWidth - symbolSize : left;
        const double textLeft = rtl ? left : left + symbolSize + 4;
        VornSymbols::paint(painter, QRectF(symbolLeft, pill.center().y() - symbolSize / 2, symbolSize, symbolSize),
                           symbol, colour);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(textLeft, pill.top(), contentWidth - symbolSize - 4, pill.height()),
                         VornSuiteWidgetValues::leading(rtl) | Qt::AlignVCenter, shown);
    }
}

void VornOffloadProgressBanner::mousePressEvent(QMouseEvent* event)
{
    // Assigned on each press, so a press with another button or beside the rectangle also clears
    // the flag. With no button shown the rectangle is empty and contains no point.
    m_pressed = event->button() == Qt::LeftButton && buttonRect().contains(event->position());
    update();
}

void VornOffloadProgressBanner::mouseReleaseEvent(QMouseEvent* event)
{
    // Both press and release must land on the button, so dragging off it before letting go calls
    // nothing.
    const bool hit = m_pressed && buttonRect().contains(event->position());
    m_pressed = false;
    update();
    if (!hit)
        return;
    // The callback runs last, after the flag is cleared, because it may call setProgress() and
    // replace the model.
    if (m_model.showCancel && m_onCancel)
        m_onCancel();
    else if (m_model.showDismiss && m_onDismiss)
        m_onDismiss();
}
