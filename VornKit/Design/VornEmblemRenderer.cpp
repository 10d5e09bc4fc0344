/*
 * Turns an app row into a white-glass bitmap and hands it out as a shared cached image or as PNG
 * bytes. drawFlatEmblem() tries the three artwork groups in turn, and bitmap() runs it through a
 * painter mapped to the emblem space. image() and imageKey() derive size and key from the same two
 * helpers, so the key reported is the key stored. The cache is shared between threads and touched
 * only under its mutex, while painting happens outside it.
 */
#include "VornKit/Design/VornEmblemRenderer.h"

#include "VornKit/Design/VornEmblemArtworkMedia.h"
#include "VornKit/Design/VornEmblemArtworkProductivity.h"
#include "VornKit/Design/VornEmblemArtworkSystemNet.h"
#include "VornKit/Design/VornEmblemShapes_p.h"

#include <QBuffer>
#include <QCache>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using MediaRoutine = void (*)(VornEmblemCanvas&, const VornEmblemTone&);

// The screen with a play sign has no routine in the media group; it is drawn here.
void screenWithPlay(VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    using namespace VornEmblemShapes;
    // Built once, on the first call, and only read afterwards. circle() takes the top-left corner
    // of its box, so the dot is centred on (31, 33.5).
    static const Table shapes = {
        fill(polygon({{44, 36.5}, {60, 44.5}, {44, 52.5}}), primary),
        fill(circle(27.8, 30.3, 6.4), accent),
    };
    VornFlatDraw::displayFrame(canvas, tone);
    VornEmblemShapes::draw(canvas, tone, shapes);
}

MediaRoutine mediaRoutine(VornAppIdentity app) {
    using namespace VornEmblemArtworkMedia;
    using A = VornAppIdentity;
    switch (app) {
    case A::pixelmoor:
        return pixelmoor;
    case A::slatehaven:
        return slatehaven;
    case A::tonecraft:
        return tonecraft;
    case A::reelharbor:
        return screenWithPlay;
    case A::framewell:
        return framewell;
    case A::podglen:
        return podglen;
    case A::lumenforge:
        return lumenforge;
    case A::vectorvale:
        return vectorvale;
    case A::beatquarry:
        return beatquarry;
    case A::photofen:
        return photofen;
    case A::canvasreach:
        return canvasreach;
    case A::streamhollow:
        return streamhollow;
    case A::glyphsmith:
        return glyphsmith;
    case A::colorwharf:
        return colorwharf;
    case A::soundmere:
        return soundmere;
    case A::motionkiln:
        return motionkiln;
    case A::typesetcove:
        return typesetcove;
    default:
        return nullptr;
    }
}

// Up to 256 emblems; a bitmap larger than 256 × 256 counts as several, so a run of huge
// requests cannot pin gigabytes (the count alone would allow 256 bitmaps of 64 MiB).
constexpr qsizetype kCacheUnits = 256;
constexpr qsizetype kBytesPerUnit = 256 * 256 * 4;

// Rounds up to whole units: a 256 × 256 bitmap costs 1, a 257 × 257 one (264196 bytes) costs 2,
// and the largest, 4096 × 4096, costs 256, which fills the cache alone but still fits.
qsizetype cacheCost(const QImage& image) {
    return std::max<qsizetype>(1, (image.sizeInBytes() + kBytesPerUnit - 1) / kBytesPerUnit);
}

struct ImageCache {
    QMutex mutex;
    QCache<QString, VornEmblemImage> images{kCacheUnits};
};

ImageCache& imageCache() {
    static ImageCache cache;
    return cache;
}

struct ImageSize {
    double points;
    int pixels;
};

ImageSize imageSize(double pointSize, double scale) {
    // NaN or infinite input falls back to 10 points and scale 1. A request of 4 points at scale 1
    // becomes 10 points and, after the lower bound, 16 pixels.
    const double points = std::isfinite(pointSize) ? std::max(pointSize, 10.0) : 10.0;
    const double s = std::isfinite(scale) ? std::clamp(scale, 1.0, 3.0) : 1.0;
    const double rounded = std::round(points * s); // halves away from zero
    // Limiting the value while it is still a double keeps the conversion to int in range for huge
    // point sizes; the points themselves are returned uncapped.
    return {points, static_cast<int>(std::clamp(rounded, 16.0,
                                                static_cast<double>(VornEmblemRenderer::maximumPixelSize)))};
}

QString keyFor(VornAppIdentity app, int pixels, bool asTemplate) {
    return QStringLiteral("%1_%2_%3")
        .arg(QString::fromLatin1(rawValue(app)))
        .arg(pixels)
        .arg(asTemplate ? QStringLiteral("tpl") : QStringLiteral("glass"));
}

} // namespace

namespace VornEmblemRenderer {

bool drawFlatEmblem(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone) {
    if (VornEmblemArtworkProductivity::draw(app, canvas, tone)) {
        return true;
    }
    if (const MediaRoutine routine = mediaRoutine(app)) {
        routine(canvas, tone);
        return true;
    }
    return VornEmblemArtworkSystemNet::draw(app, canvas, tone);
}

QTransform emblemTransform(double edge) {
    // No flip: a QImage is y-down like the emblem space.
    const double k = edge * 0.88 / 60;
    // Each call applies before the ones above it, so a point is first moved by -50, then scaled,
    // then moved to the centre. For edge 100, k is about 1.467 and x = 20 becomes -30, then -44,
    // then 6; x = 80 becomes 94.
    QTransform transform;
    transform.translate(edge * 0.5, edge * 0.5);
    transform.scale(k, k);
    transform.translate(-50, -50);
    return transform;
}

QImage bitmap(VornAppIdentity app, int pixelSize) {
    const int n = std::clamp(pixelSize, 1, maximumPixelSize);
    QImage out(n, n, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setTransform(emblemTransform(n));
    VornPainterEmblemCanvas canvas(painter);
    drawFlatEmblem(app, canvas, VornEmblemTone::whiteGlass());
    painter.end();
    return out;
}

QString imageKey(VornAppIdentity app, double pointSize, double scale, bool asTemplate) {
    const ImageSize size = imageSize(pointSize, scale);
    return keyFor(app, size.pixels, asTemplate);
}

VornEmblemImage image(VornAppIdentity app, double pointSize, double scale, bool asTemplate) {
    const ImageSize size = imageSize(pointSize, scale);
    const int n = size.pixels;
    const double points = size.points;
    const QString key = keyFor(app, n, asTemplate);

    ImageCache& cache = imageCache();
    {
        QMutexLocker lock(&cache.mutex);
        // The pointer belongs to the cache and another thread's insert may evict it, so the image
        // is copied out before the lock is released.
        if (const VornEmblemImage* hit = cache.images.object(key)) {
            return {hit->image, points, asTemplate};
        }
    }
    // Drawn outside the lock, so threads asking for different emblems do not wait on each other;
    // two threads racing for one key keep the first image stored.
    VornEmblemImage made{bitmap(app, n), points, asTemplate};
    QMutexLocker lock(&cache.mutex);
    if (const VornEmblemImage* hit = cache.images.object(key)) {
        return {hit->image, points, asTemplate};
    }
    // The cache owns the copy it gets and may delete it at a later insert, so the caller receives
    // made and not the stored object.
    cache.images.insert(key, new VornEmblemImage(made), cacheCost(made.image));
    return made;
}

std::optional<QByteArray> pngData(VornAppIdentity app, int pixelSize) {
    // Tested here because bitmap() would clamp a bad size and yield a picture of other dimensions.
    if (pixelSize <= 0 || pixelSize > maximumPixelSize) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap(app, pixelSize))) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace VornEmblemRenderer
