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

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpriteSide = 256;
constexpr int kFrameIntervalMs = 33; // 30 frames a second
constexpr int kDownscale = 4;        // the composition is drawn at a quarter of the size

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
        glow.setColorAt(VornRadialGradient::locations()[i], colors[i]);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawRect(sprite.rect());
    return sprite;
}

std::optional<std::string_view> mainBundleIdentifier() {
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_config = config;
    m_config.intensity = clampedIntensity(config.intensity);
    m_config.reduceMotion = !m_settings.animationsEnabled();
    m_frameTimer.setInterval(kFrameIntervalMs);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] { QWidget::update(); });
    connect(&m_settings, &VornDesktopSettings::changed, this, [this] {
        VornBackdropConfiguration next = m_config;
        update(next); // takes the desktop's reduce-motion flag
        updateAnimationPlayback(); // screens, screen saver and power have no place in the configuration
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { updateAnimationPlayback(); });
    rebuildAppearance();
}

VornGroundBackground::~VornGroundBackground() {
    for (VornScheduledTask& check : m_checks) {
        check.cancel();
    }
}

bool VornGroundBackground::needsRelayout(QSizeF laidOut, QSizeF size) {
    return size.width() > 1 && size.height() > 1 &&
           (std::abs(size.width() - laidOut.width()) > 0.5 || std::abs(size.height() - laidOut.height()) > 0.5);
}

double VornGroundBackground::clampedIntensity(double intensity) {
    if (!(intensity > 0)) {
        return 0;
    }
    return std::min(intensity, 1.35);
}

VornBackgroundAtmosphere VornGroundBackground::resolvedStyle() const {
    return VornAtmospheres::resolved(m_config.atmosphere, m_config.palette, mainBundleIdentifier());
}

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

void VornGroundBackground::rebuildAppearance() {
    ++m_rebuildCount;
    const VornBackgroundAtmosphere style = resolvedStyle();
    const VornAtmospherePalette palette = atmospherePalette(m_config.palette);
    m_baseHexes = VornAtmosphereComposer::baseCanvas(style).colorHexes(palette);
    m_baseCache = QImage();
    m_lobes.clear();
    m_sprites.clear();
    for (const VornRegionalGlowLobe& lobe : VornAtmosphereComposer::lobes(style)) {
        LobeLayer layer;
        layer.lobe = lobe;
        layer.peak = lobe.scalesWithIntensity ? std::min(lobe.peakOpacity * m_config.intensity, 0.92) : lobe.peakOpacity;
        m_sprites.push_back(lobeSprite(VornAtmosphereComposer::roleHex(lobe.role, palette), layer.peak));
        m_lobes.push_back(std::move(layer));
    }
    QWidget::update();
}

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

void VornGroundBackground::syncTimer() {
    const bool anyRunning = std::any_of(m_lobes.begin(), m_lobes.end(), [](const LobeLayer& l) { return l.running; });
    if (anyRunning && !m_frameTimer.isActive()) {
        m_frameTimer.start();
    } else if (!anyRunning && m_frameTimer.isActive()) {
        m_frameTimer.stop();
    }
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

const QImage& VornGroundBackground::baseImage(QSize size) {
    if (m_baseCache.size() != size) {
        m_baseCache = QImage(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&m_baseCache);
        const VornBaseCanvasSpec base = VornAtmosphereComposer::baseCanvas(resolvedStyle());
        const double w = size.width();
        const double h = size.height();
        QLinearGradient gradient(base.startPoint.x * w, base.startPoint.y * h, base.endPoint.x * w, base.endPoint.y * h);
        const auto stops = base.locations();
        for (std::size_t i = 0; i < stops.size(); ++i) {
            gradient.setColorAt(stops[i], vornColor(m_baseHexes[i]));
        }
        painter.fillRect(m_baseCache.rect(), gradient);
    }
    return m_baseCache;
}

void VornGroundBackground::drawFrame(QPainter& painter, const QRectF& target, double devicePixelRatio) {
    if (target.width() <= 0 || target.height() <= 0) {
        return;
    }
    const QSize small(std::max(1, static_cast<int>(std::ceil(target.width() * devicePixelRatio / kDownscale))),
                      std::max(1, static_cast<int>(std::ceil(target.height() * devicePixelRatio / kDownscale))));
    const QImage& base = baseImage(small);
    if (m_frame.size() != small) {
        m_frame = QImage(small, QImage::Format_ARGB32_Premultiplied);
    }
    // Copy the base in place: the frame buffer is reused, so no allocation per frame.
    std::copy_n(base.constBits(), base.sizeInBytes(), m_frame.bits());
    {
        QPainter composer(&m_frame);
        composer.setRenderHint(QPainter::SmoothPixmapTransform);
        // Lobes are laid out in widget units; the composition is that size divided down.
        const double sx = small.width() / std::max(target.width(), 1.0);
        const double sy = small.height() / std::max(target.height(), 1.0);
        const double now = m_scheduler.now();
        for (std::size_t i = 0; i < m_lobes.size() && i < m_sprites.size(); ++i) {
            const LobeLayer& layer = m_lobes[i];
            if (layer.bounds.isEmpty() || layer.peak <= 0) {
                continue;
            }
            VornOceanSample sample{layer.position.x(), layer.position.y()};
            if (layer.running && layer.drift) {
                sample = layer.drift->sample(now - layer.startedAt);
            }
            const double w = layer.bounds.width() * sample.scaleX * sx;
            const double h = layer.bounds.height() * sample.scaleY * sy;
            composer.setOpacity(std::clamp(sample.opacity, 0.0, 1.0));
            composer.drawImage(QRectF(sample.x * sx - w / 2, sample.y * sy - h / 2, w, h), m_sprites[i]);
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_frame);
    painter.restore();
}

void VornGroundBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(painter, rect(), devicePixelRatioF());
}
