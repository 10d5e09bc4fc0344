/*
 * Paints a gradient with soft glowing lobes drifting over it, at a cost kept low enough for
 * continuous animation. Configuration changes rebuild the sprites, layoutLayers() gives the lobes
 * their places and drifts, and a one-shot timer runs tick(), which invalidates just what moved.
 * Painting turns the time into a FrameState, composes it at quarter size and scales up only the
 * requested parts. Frame, scaled rows and full picture are caches tied to that state, shared by
 * paintEvent() and drawFrame(). The motion runs only while shouldRunMotion() holds, so whatever
 * affects visibility has to end in updateAnimationPlayback().
 */
#include "VornKit/Design/VornGroundBackground.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Foundation/VornAppIdentity.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QWindow>

#include <QPaintEvent>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSpriteSide = 256;
constexpr int kDownscale = 4; // the composition is drawn at a quarter of the size
// Device pixels round a changed lobe that a tick repaints: the sprite's smoothing in the
// composition and the scaling up each spread a change by a composition pixel.
constexpr int kDirtyMargin = 3 * kDownscale;
// Height of the bands, counted in composition rows when composing and in widget rows when
// painting.
constexpr int kBandRows = 32;

// Four pixels' bytes as 16-bit lanes, so that weighted sums of a few pixels stay apart.
using Lanes = std::uint16_t __attribute__((vector_size(32)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

} // namespace

// Bilinear four-times scaling of the opaque composition, in integers. Pixel centres: device pixel
// 4i + j reads composition pixel i + (2j - 3) / 8, held at the edges, so the weights are eighths
// on each axis. A composition row is scaled across once per frame, when first needed (its bytes
// times 8, as 16-bit lanes); each device row then mixes two of those.
void VornGroundBackground::scaleUp(QRect area) {
    // The weight tables and the steps of 16 lanes below are written out for a factor of four.
    static_assert(kDownscale == 4);
    area &= m_full.rect();
    if (area.isEmpty()) {
        return;
    }
    const int sw = m_frame.width();
    const int sh = m_frame.height();
    const std::size_t rowLanes = static_cast<std::size_t>(sw) * kDownscale * 4;
    if (m_scaledRows.size() != rowLanes * static_cast<std::size_t>(sh)) {
        m_scaledRows.assign(rowLanes * static_cast<std::size_t>(sh), 0);
    }
    m_rowScaled.resize(static_cast<std::size_t>(sh));
    // The four device pixels of a column mix its neighbours by (3, 5, 0), (1, 7, 0), (0, 7, 1), (0, 5, 3).
    constexpr Lanes before = {3, 3, 3, 3, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    constexpr Lanes here = {5, 5, 5, 5, 7, 7, 7, 7, 7, 7, 7, 7, 5, 5, 5, 5};
    constexpr Lanes after = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 3, 3, 3, 3};
    using Quads = std::uint64_t __attribute__((vector_size(32)));
    // Widens one pixel's four bytes to 16-bit lanes and repeats them for four device pixels: bytes
    // 1, 2, 3, 4 become lanes 1, 2, 3, 4, four times over.
    const auto fourTimes = [](const std::uint8_t* pixel, Lanes& lanes) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, pixel, sizeof bytes);
        const std::uint64_t v = bytes;
        const std::uint64_t spread = (v & 0xFF) | (v & 0xFF00) << 8 | (v & 0xFF0000) << 16 | (v & 0xFF000000) << 24;
        const Quads quads{spread, spread, spread, spread};
        std::memcpy(&lanes, &quads, sizeof lanes);
    };
    const auto scaledRow = [&](int r) {
        std::uint16_t* lanes = m_scaledRows.data() + rowLanes * static_cast<std::size_t>(r);
        // The flags are cleared in composeAndScale() with each new composition; a row left marked
        // would show the previous frame's pixels.
        if (!m_rowScaled[static_cast<std::size_t>(r)]) {
            m_rowScaled[static_cast<std::size_t>(r)] = true;
            const std::uint8_t* in = m_frame.constScanLine(r);
            Lanes previous{};
            fourTimes(in, previous);
            Lanes current = previous;
            for (int c = 0; c < sw; ++c) {
                Lanes next{};
                // The last column is its own right neighbour, as the first is its own left one
                // above; this holds the edges.
                fourTimes(in + std::size_t{4} * static_cast<std::size_t>(std::min(c + 1, sw - 1)), next);
                const Lanes mixed = previous * before + current * here + next * after;
                std::memcpy(lanes + std::size_t{16} * static_cast<std::size_t>(c), &mixed, sizeof mixed);
                previous = current;
                current = next;
            }
        }
        return lanes;
    };
    std::uint8_t* pixels = m_full.bits();
    const std::size_t stride = static_cast<std::size_t>(m_full.bytesPerLine());
    const std::size_t from = static_cast<std::size_t>(area.left()) * 4;
    const std::size_t count = static_cast<std::size_t>(area.width()) * 4;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const int i = y / kDownscale;
        const int j = y % kDownscale;
        // For device row 9, i = 2 and j = 1: the position is 2 - 1/8, so rows 1 and 2 are mixed by
        // 1 and 7 eighths. The upper half of a block looks to the row above, the lower half to the
        // row below.
        const std::uint16_t* a = scaledRow(j < 2 ? std::max(i - 1, 0) : i) + from;
        const std::uint16_t* b = scaledRow(j < 2 ? i : std::min(i + 1, sh - 1)) + from;
        const std::uint16_t w1 = j == 0 ? 5 : j == 1 ? 7 : j == 2 ? 1 : 3;
        const std::uint16_t w0 = 8 - w1;
        std::uint8_t* out = pixels + stride * static_cast<std::size_t>(y) + from;
        std::size_t k = 0;
        for (; k + 16 <= count; k += 16) {
            Lanes top;
            Lanes bottom;
            std::memcpy(&top, a + k, sizeof top);
            std::memcpy(&bottom, b + k, sizeof bottom);
            // The weights of both axes multiply to 64, hence the shift by 6, with 32 added to
            // round. The largest sum, 255 * 64 + 32 = 16352, fits a 16-bit lane.
            const Bytes mixed = __builtin_convertvector((top * w0 + bottom * w1 + 32) >> 6, Bytes);
            std::memcpy(out + k, &mixed, sizeof mixed);
        }
        // The one to three pixels left when the width is not a multiple of four, with the same
        // arithmetic.
        for (; k < count; ++k) {
            out[k] = static_cast<std::uint8_t>((a[k] * w0 + b[k] * w1 + 32) >> 6);
        }
    }
}

namespace {

// The lobe's radial falloff filling the circle inscribed in a square sprite.
QImage lobeSprite(std::uint32_t hex, double peak) {
    QImage sprite(kSpriteSide, kSpriteSide, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = kSpriteSide / 2.0;
    QRadialGradient glow(r, r, r);
    const auto colors = VornRetinaGradientFactory::radialColors(hex, peak);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Past the radius the gradient carries its last colour on, so that colour fills the
        // corners of the square.
        glow.setColorAt(VornRadialGradient::locations()[i], colors[i]);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRect(sprite.rect());
    return sprite;
}

std::optional<std::string_view> mainBundleIdentifier() {
    // Looked up once and kept for the life of the process, so the returned view stays valid.
    static const std::optional<std::string> identifier = VornAppIdentityBundle::main().bundleIdentifier;
    if (!identifier) {
        return std::nullopt;
    }
    return std::string_view(*identifier);
}

} // namespace

VornGroundBackground::VornGroundBackground(VornBackdropConfiguration config, QWidget* parent,
                                           VornScheduler* scheduler, VornDesktopSettings* settings)
    : QWidget(parent),
      m_scheduler(scheduler != nullptr ? *scheduler : VornScheduler::system()),
      m_settings(settings != nullptr ? *settings : VornDesktopSettings::system()) {
    // Clicks go through to what lies below. The next two attributes stop Qt from clearing the
    // background, so paintEvent() has to fill whatever it is asked for.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_config = config;
    m_config.intensity = clampedIntensity(config.intensity);
    m_config.reduceMotion = !m_settings.animationsEnabled();
    connect(&m_settings, &VornDesktopSettings::changed, this, [this] {
        VornBackdropConfiguration next = m_config;
        update(next); // takes the desktop's reduce-motion flag
        updateAnimationPlayback(); // screens, screen saver and power have no place in the configuration
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updateAnimationPlayback(); });
    rebuildAppearance();
}

VornGroundBackground::~VornGroundBackground() {
    // The frame callback holds a bare pointer to this widget.
    m_frameTask.cancel();
    for (VornScheduledTask& check : m_checks) {
        check.cancel();
    }
}

// Ignores sizes of one or less, as seen while a window is collapsed, and differences up to half a
// unit: 800 to 800.4 keeps the layout, 800 to 801 renews it.
bool VornGroundBackground::needsRelayout(QSizeF laidOut, QSizeF size) {
    return size.width() > 1 && size.height() > 1 &&
           (std::abs(size.width() - laidOut.width()) > 0.5 || std::abs(size.height() - laidOut.height()) > 0.5);
}

double VornGroundBackground::clampedIntensity(double intensity) {
    // Written as a negated comparison so that NaN also gives 0. The range is 0 to 1.35.
    if (!(intensity > 0)) {
        return 0;
    }
    return std::min(intensity, 1.35);
}

VornBackgroundAtmosphere VornGroundBackground::resolvedStyle() const {
    return VornAtmospheres::resolved(m_config.atmosphere, m_config.palette, mainBundleIdentifier());
}

// The reduce-motion flag in `config` is overwritten by the desktop's setting. Palette, atmosphere
// and intensity are baked into the sprites and need a rebuild; motion and focal shift only need
// new places and drifts. This name hides QWidget::update(), which is why repaints spell out the
// class.
void VornGroundBackground::update(VornBackdropConfiguration config) {
    config.intensity = clampedIntensity(config.intensity);
    config.reduceMotion = !m_settings.animationsEnabled();
    if (config == m_config) {
        return;
    }
    const VornBackdropConfiguration old = m_config;
    m_config = config;
    if (old.palette != config.palette || old.atmosphere != config.atmosphere || old.intensity != config.intensity) {
        rebuildAppearance();
        layoutLayers(true);
    } else if (old.motion != config.motion || old.focalShift != config.focalShift ||
               old.reduceMotion != config.reduceMotion) {
        layoutLayers(true);
    }
    updateAnimationPlayback();
}

// Leaves the new lobes without bounds, and frameState() skips such lobes, so layoutLayers() must
// follow before they show. m_lobes and m_sprites are filled in step and paired by index.
void VornGroundBackground::rebuildAppearance() {
    ++m_rebuildCount;
    const VornBackgroundAtmosphere style = resolvedStyle();
    const VornAtmospherePalette palette = atmospherePalette(m_config.palette);
    m_baseHexes = VornAtmosphereComposer::baseCanvas(style).colorHexes(palette);
    m_baseCache = QImage();
    m_fullState.reset(); // new sprites under the same rectangles
    m_lobes.clear();
    m_sprites.clear();
    for (const VornRegionalGlowLobe& lobe : VornAtmosphereComposer::lobes(style)) {
        LobeLayer layer;
        layer.lobe = lobe;
        // An opacity of 0.8 at intensity 1.35 would be 1.08 and is held at 0.92.
        layer.peak = lobe.scalesWithIntensity ? std::min(lobe.peakOpacity * m_config.intensity, 0.92) : lobe.peakOpacity;
        m_sprites.push_back(lobeSprite(VornAtmosphereComposer::roleHex(lobe.role, palette), layer.peak));
        m_lobes.push_back(std::move(layer));
    }
    QWidget::update();
}

// Does nothing at a size of one or less. Forcing the animations starts each drift again at time
// zero from the lobe's new resting place.
void VornGroundBackground::layoutLayers(bool forceAnimations) {
    const double w = width();
    const double h = height();
    if (w <= 1 || h <= 1) {
        return;
    }
    ++m_layoutCount;
    const QSizeF shift = m_config.focalShift;
    for (LobeLayer& layer : m_lobes) {
        const VornRegionalGlowLobe& lobe = layer.lobe;
        // Lobes that do not scale with intensity follow a quarter of the focal shift: at width
        // 800, centre 0.5 and shift 0.1 they rest at 420, the others at 480.
        const double k = lobe.scalesWithIntensity ? 1.0 : 0.25;
        layer.bounds = QSizeF(2 * std::max(w * lobe.radiusX, 1.0), 2 * std::max(h * lobe.radiusY, 1.0));
        layer.position = QPointF(w * (lobe.center.x + k * shift.width()), h * (lobe.center.y + k * shift.height()));
    }
    if (forceAnimations) {
        const bool run = shouldRunMotion();
        const double now = m_scheduler.now();
        for (std::size_t i = 0; i < m_lobes.size(); ++i) {
            LobeLayer& layer = m_lobes[i];
            layer.running = run;
            layer.startedAt = now;
            layer.drift.reset();
            if (run) {
                layer.drift.emplace(layer.lobe, static_cast<int>(i), layer.position.x(), layer.position.y(), w, h);
            }
        }
    }
    syncTimer();
    QWidget::update();
}

// Asks for each condition anew and stores nothing; callers compare the answer with the lobes'
// running flags.
bool VornGroundBackground::shouldRunMotion() const {
    if (m_config.motion == VornBackgroundMotion::still || m_config.reduceMotion || m_settings.screensAsleep() ||
        m_settings.screenSaverActive() || m_settings.powerSaver()) {
        return false;
    }
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        return false;
    }
    if (!isVisible()) {
        return false;
    }
    const QWidget* top = window();
    if (top->isMinimized() || top->isHidden()) {
        return false;
    }
    // A picture rendered offscreen on purpose is meant to be seen.
    if (top->testAttribute(Qt::WA_DontShowOnScreen)) {
        return true;
    }
    const QWindow* handle = top->windowHandle();
    return handle != nullptr && handle->isExposed();
}

void VornGroundBackground::updateAnimationPlayback() {
    const bool run = shouldRunMotion();
    const bool anyRunning = std::any_of(m_lobes.begin(), m_lobes.end(), [](const LobeLayer& l) { return l.running; });
    if (run) {
        // Lobes already in motion are left alone, because a new layout would restart their drift
        // and make them jump.
        if (width() <= 1 || height() <= 1 || anyRunning) {
            return;
        }
        layoutLayers(true);
        return;
    }
    // Stopping never waits for a size: a collapsed backdrop must not keep its timer.
    if (anyRunning) {
        for (LobeLayer& layer : m_lobes) {
            layer.running = false;
            layer.drift.reset();
        }
        QWidget::update();
    }
    syncTimer();
}

// Keeps at most one frame task waiting, and none once no lobe runs. Each task fires once, so
// tick() calls this first to arm the next.
void VornGroundBackground::syncTimer() {
    const bool anyRunning = std::any_of(m_lobes.begin(), m_lobes.end(), [](const LobeLayer& l) { return l.running; });
    if (anyRunning && !m_frameTask.isPending()) {
        m_frameTask = m_scheduler.after(frameInterval, [this] { tick(); });
    } else if (!anyRunning) {
        m_frameTask.cancel();
    }
}

void VornGroundBackground::tick() {
    syncTimer();
    // Before the first paint there is nothing to compare with, so the whole widget is repainted.
    if (!m_paintedState) {
        QWidget::update();
        return;
    }
    const double ratio = devicePixelRatioF();
    const FrameState next = frameState(ratio);
    if (next == *m_paintedState) {
        return;
    }
    // Only the lobes whose rectangle or opacity step moved, where they were and where they go.
    QRegion dirty;
    const FrameState& shown = *m_paintedState;
    // With another number of lobes or another pixel ratio the old rectangles are not comparable,
    // and everything is repainted.
    const bool sameLobes = shown.rects.size() == next.rects.size() && shown.devicePixelRatio == ratio;
    for (std::size_t i = 0; i < next.rects.size(); ++i) {
        if (!sameLobes) {
            dirty = rect();
            break;
        }
        if (shown.rects[i] == next.rects[i] && shown.alphas[i] == next.alphas[i]) {
            continue;
        }
        for (const QRect& device : {shown.rects[i], next.rects[i]}) {
            const QRect grown = device.adjusted(-kDirtyMargin, -kDirtyMargin, kDirtyMargin, kDirtyMargin);
            // Back from device pixels to widget units, rounded outwards: at ratio 2 a left edge at
            // 91 is 45.5 and becomes 45.
            dirty += QRectF(grown.x() / ratio, grown.y() / ratio, grown.width() / ratio, grown.height() / ratio)
                         .toAlignedRect();
        }
    }
    QWidget::update(dirty & rect());
}

void VornGroundBackground::checkSize() {
    const QSizeF size = this->size();
    if (needsRelayout(m_lastLaidOutSize, size)) {
        m_lastLaidOutSize = size;
        layoutLayers(true);
        updateAnimationPlayback();
    }
}

void VornGroundBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    checkSize();
}

void VornGroundBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchWindow();
    if (width() > 1 && height() > 1) {
        m_lastLaidOutSize = size();
        layoutLayers(true);
        updateAnimationPlayback();
    }
    updateAnimationPlayback();
    // The window may settle its size and exposure a moment after it shows.
    for (VornScheduledTask& check : m_checks) {
        check.cancel();
    }
    m_checks.clear();
    // The callbacks run later, so they hold a guarded pointer that turns null with the widget.
    QPointer<VornGroundBackground> self(this);
    m_checks.push_back(m_scheduler.after(0.05, [self] {
        if (self) {
            self->checkSize();
            self->updateAnimationPlayback();
        }
    }));
    m_checks.push_back(m_scheduler.after(0.25, [self] {
        if (self) {
            self->updateAnimationPlayback();
        }
    }));
}

void VornGroundBackground::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateAnimationPlayback();
}

void VornGroundBackground::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) {
        watchWindow();
        updateAnimationPlayback();
    }
}

// Follows the top-level widget for show, hide and state changes, and its native window for
// exposure. The native window may be created or replaced later, so this is called again on show,
// on a change of parent and after the watched events.
void VornGroundBackground::watchWindow() {
    QWidget* top = window();
    if (m_watchedWindow != top) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        if (top != this) {
            top->installEventFilter(this);
        }
    }
    QWindow* handle = top->windowHandle();
    if (m_watchedHandle != handle) {
        if (m_watchedHandle) {
            m_watchedHandle->removeEventFilter(this);
        }
        m_watchedHandle = handle;
        if (handle != nullptr) {
            handle->installEventFilter(this);
        }
    }
}

bool VornGroundBackground::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        // Seen after the event is handled, when the window's state and exposure are current.
        QMetaObject::invokeMethod(this, [this] {
            watchWindow();
            updateAnimationPlayback();
        }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Both sizes are checked: 1001 and 1002 device pixels each need 251 composition pixels, but the
// gradient spans 250.25 in one case and 250.5 in the other.
const QImage& VornGroundBackground::baseImage(QSize device) {
    const QSize small(std::max(1, (device.width() + kDownscale - 1) / kDownscale),
                      std::max(1, (device.height() + kDownscale - 1) / kDownscale));
    if (m_baseCache.size() != small || m_baseDevice != device) {
        m_baseDevice = device;
        m_baseCache = QImage(small, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&m_baseCache);
        const VornBaseCanvasSpec base = VornAtmosphereComposer::baseCanvas(resolvedStyle());
        // Spanning the window, which the last composition pixel may pass by up to three device pixels.
        const double w = static_cast<double>(device.width()) / kDownscale;
        const double h = static_cast<double>(device.height()) / kDownscale;
        QLinearGradient gradient(base.startPoint.x * w, base.startPoint.y * h, base.endPoint.x * w, base.endPoint.y * h);
        const auto stops = base.locations();
        for (std::size_t i = 0; i < stops.size(); ++i) {
            gradient.setColorAt(stops[i], vornColor(m_baseHexes[i]));
        }
        painter.fillRect(m_baseCache.rect(), gradient);
    }
    return m_baseCache;
}

// The picture at this moment, reduced to whole pixels and 255 opacity steps, so that equal states
// mean equal pictures. At ratio 2 an 80 wide lobe centred at 100.1 or at 100.2 starts at pixel 120
// both times, and tick() repaints nothing.
VornGroundBackground::FrameState VornGroundBackground::frameState(double devicePixelRatio) const {
    FrameState state;
    state.devicePixelRatio = devicePixelRatio;
    const double now = m_scheduler.now();
    for (std::size_t i = 0; i < m_lobes.size() && i < m_sprites.size(); ++i) {
        const LobeLayer& layer = m_lobes[i];
        if (layer.bounds.isEmpty() || layer.peak <= 0) {
            // An empty entry keeps the remaining ones aligned with m_sprites.
            state.rects.emplace_back();
            state.alphas.push_back(0);
            continue;
        }
        VornOceanSample sample{layer.position.x(), layer.position.y()};
        if (layer.running && layer.drift) {
            sample = layer.drift->sample(now - layer.startedAt);
        }
        // Whole device pixels: a lobe that moved less than one shows the same picture.
        const double w = layer.bounds.width() * sample.scaleX * devicePixelRatio;
        const double h = layer.bounds.height() * sample.scaleY * devicePixelRatio;
        state.rects.emplace_back(static_cast<int>(std::lround(sample.x * devicePixelRatio - w / 2)),
                                 static_cast<int>(std::lround(sample.y * devicePixelRatio - h / 2)),
                                 std::max(1, static_cast<int>(std::lround(w))),
                                 std::max(1, static_cast<int>(std::lround(h))));
        state.alphas.push_back(static_cast<int>(std::lround(std::clamp(sample.opacity, 0.0, 1.0) * 255)));
    }
    return state;
}

// Recomposes only when the state or the size differs from what the buffers hold, and then forgets
// all scaled pixels and rows. Otherwise it adds to the same picture, so several paints of one
// frame share the work. On return m_full is valid within `area`, not necessarily elsewhere.
void VornGroundBackground::composeAndScale(const FrameState& state, QSize device, const QRegion& area) {
    if (!m_fullState || *m_fullState != state || m_full.size() != device) {
        const QImage& base = baseImage(device);
        if (m_frame.size() != base.size()) {
            m_frame = QImage(base.size(), QImage::Format_ARGB32_Premultiplied);
        }
        // Copy the base in place: the frame buffer is reused, so no allocation per frame.
        std::copy_n(base.constBits(), base.sizeInBytes(), m_frame.bits());
        {
            QPainter composer(&m_frame);
            composer.setRenderHint(QPainter::SmoothPixmapTransform);
            // In bands of a few rows: the raster engine hands larger fills to its thread pool,
            // whose wake-ups cost more than these small images.
            for (int top = 0; top < m_frame.height(); top += kBandRows) {
                composer.setClipRect(QRect(0, top, m_frame.width(), kBandRows));
                for (std::size_t i = 0; i < state.rects.size() && i < m_sprites.size(); ++i) {
                    const QRect& r = state.rects[i];
                    if (r.isEmpty() || state.alphas[i] <= 0) {
                        continue;
                    }
                    // Fractions are kept: device pixel 102 is 25.5 here, so a lobe can move by a
                    // single device pixel rather than by four.
                    const QRectF at(r.x() / double(kDownscale), r.y() / double(kDownscale),
                                    r.width() / double(kDownscale), r.height() / double(kDownscale));
                    if (at.bottom() < top || at.top() > top + kBandRows) {
                        continue;
                    }
                    composer.setOpacity(state.alphas[i] / 255.0);
                    composer.drawImage(at, m_sprites[i]);
                }
            }
        }
        if (m_full.size() != device) {
            m_full = QImage(device, QImage::Format_RGB32);
        }
        m_fullState = state;
        m_fullValid = QRegion();
        m_rowScaled.assign(m_rowScaled.size(), false);
    }
    // What earlier paints of this state have scaled already is left out.
    const QRegion missing = area.intersected(QRect(QPoint(0, 0), device)).subtracted(m_fullValid);
    for (const QRect& r : missing) {
        scaleUp(r);
    }
    m_fullValid += missing;
}

// Draws the whole picture into any painter, at the widget's own layout rather than stretched to
// `target`. It uses the same buffers as paintEvent(), so another size or ratio makes the next
// paint compose again, but it leaves m_paintedState as it is.
void VornGroundBackground::drawFrame(QPainter& painter, const QRectF& target, double devicePixelRatio) {
    if (target.width() <= 0 || target.height() <= 0) {
        return;
    }
    const QSize device(static_cast<int>(std::ceil(target.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(target.height() * devicePixelRatio)));
    composeAndScale(frameState(devicePixelRatio), device, QRect(QPoint(0, 0), device));
    m_full.setDevicePixelRatio(devicePixelRatio);
    painter.drawImage(target.topLeft(), m_full);
}

namespace {

// Adds the parts of `widget` and its descendants that paint every pixel they cover (and show
// inside their ancestors up to `top`), in the coordinates of `top`'s parent.
void addOpaqueParts(const QWidget* widget, const QWidget* top, QRegion& covered) {
    if (!widget->isVisible()) {
        return;
    }
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent)) {
        QRect shown = widget->rect();
        const QWidget* at = widget;
        QPoint offset;
        // `offset` is the widget's place inside the ancestor reached so far. A 120 wide button at
        // x = 10 in a 100 wide panel shows 90; with the panel at x = 20 it covers from 30 on.
        while (at != top) {
            offset += at->pos();
            at = at->parentWidget();
            shown &= at->rect().translated(-offset);
        }
        covered += shown.translated(offset + top->pos());
        // Its children lie within the same rectangle and add nothing.
        return;
    }
    for (const QObject* child : widget->children()) {
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow()) {
            addOpaqueParts(static_cast<const QWidget*>(child), top, covered);
        }
    }
}

} // namespace

// Qt leaves out of a paint only what opaque siblings cover, not opaque widgets inside them.
QRegion VornGroundBackground::coveredByOpaqueWidgets() const {
    QRegion covered;
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return covered;
    }
    const QObjectList& siblings = parent->children();
    // Qt keeps children in stacking order, so only the siblings after this one lie above it.
    for (auto it = std::find(siblings.begin(), siblings.end(), this); it != siblings.end(); ++it) {
        if ((*it)->isWidgetType() && *it != this && !static_cast<const QWidget*>(*it)->isWindow()) {
            const auto* sibling = static_cast<const QWidget*>(*it);
            addOpaqueParts(sibling, sibling, covered);
        }
    }
    return covered.translated(-pos());
}

void VornGroundBackground::paintEvent(QPaintEvent* event) {
    const double ratio = devicePixelRatioF();
    const QSize device(static_cast<int>(std::ceil(width() * ratio)), static_cast<int>(std::ceil(height() * ratio)));
    if (device.isEmpty()) {
        return;
    }
    const FrameState state = frameState(ratio);
    // Pixels hidden under opaque widgets are neither scaled nor drawn, which saves most where
    // large panels cover the backdrop.
    const QRegion shown = event->region().subtracted(coveredByOpaqueWidgets());
    QRegion area;
    for (const QRect& r : shown) {
        // Rounded outwards, so at a fractional ratio the pixels on the edge of a rectangle are
        // scaled too.
        area += QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect();
    }
    composeAndScale(state, device, area);
    m_full.setDevicePixelRatio(ratio);
    QPainter painter(this);
    for (const QRect& r : shown) {
        for (int top = r.top(); top <= r.bottom(); top += kBandRows) {
            // The last band is cut to what remains: 100 rows give 32, 32, 32 and 4.
            const QRect band(r.left(), top, r.width(), std::min(kBandRows, r.bottom() + 1 - top));
            painter.drawImage(QRectF(band), m_full,
                              QRectF(band.x() * ratio, band.y() * ratio, band.width() * ratio, band.height() * ratio));
        }
    }
    // tick() measures the next movement against this state.
    m_paintedState = state;
}
