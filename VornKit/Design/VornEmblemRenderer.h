#pragma once
// Turns a catalogue row into its emblem: the drawing chosen among the three artwork groups,
// square bitmaps kept in a shared cache, and PNG bytes. Callable from any thread.

#include "VornKit/Design/VornEmblemTone.h"
#include "VornKit/Foundation/VornAppIdentity.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTransform>

#include <optional>

/// A rendered emblem: a square bitmap meant to be shown at `pointSize` logical pixels (the
/// bitmap's own device pixel ratio stays 1: one bitmap serves every point size that rounds to
/// its pixel count); a template is tinted with the foreground colour where it is painted.
struct VornEmblemImage {
    QImage image;
    double pointSize = 0.0;
    bool isTemplate = false;
};

namespace VornEmblemRenderer {

/// The largest bitmap edge made, in pixels; larger requests are capped (image) or refused (pngData).
inline constexpr int maximumPixelSize = 4096;

/// Draws the row's emblem onto a canvas already mapped to the emblem space; true when drawn
/// (every row of the catalogue has a drawing).
bool drawFlatEmblem(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone);

/// The white-glass emblem as a cached, shared image of max(pointSize, 10) points at a scale
/// limited to 1…3: n = points × scale rounded half away from zero, at least 16 and at most
/// maximumPixelSize pixels. Requests of one pixel count and kind share one bitmap (equal
/// cacheKey()), each with its own point size.
VornEmblemImage image(VornAppIdentity app, double pointSize, double scale, bool asTemplate);

/// The cache key of an image request: "<raw value>_<n>_tpl" or "<raw value>_<n>_glass".
QString imageKey(VornAppIdentity app, double pointSize, double scale, bool asTemplate);

/// The white-glass emblem as PNG bytes of exactly pixelSize × pixelSize, not cached; nothing for
/// a size outside 1…maximumPixelSize or when encoding fails.
std::optional<QByteArray> pngData(VornAppIdentity app, int pixelSize);

/// Maps the emblem space onto a square of `edge` pixels at the origin: 60 units span 88 % of
/// it, the emblem centre on the square's centre.
QTransform emblemTransform(double edge);

/// The white-glass bitmap of n × n pixels (ARGB32 premultiplied, transparent ground).
QImage bitmap(VornAppIdentity app, int pixelSize);

} // namespace VornEmblemRenderer
