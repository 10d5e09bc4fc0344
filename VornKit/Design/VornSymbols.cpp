/*
 * Turns symbol names into tinted pixmaps rendered from SVG resources. A single registry, filled on
 * first use, holds the known names, their renderers, the finished pixmaps and the record of
 * unknown names. paint() works out a size and pixel ratio and calls pixmap(), which looks up the
 * renderer, then the cache, and rasterises only on a miss.
 */
#include "VornKit/Design/VornSymbols.h"

#include "VornKit/Design/VornShapes.h"

#include <QColor>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

const QString resourceFolder = QStringLiteral(":/vorn/Symbols/");
constexpr int cacheLimit = 512; // sizes, tints and ratios in use are few; a runaway caller is cut off

// A null renderer marks a name that is listed but not yet loaded. The std::less<> comparator lets
// the map be searched with a string_view without building a string.
struct Registry {
    std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> renderers; // by name, loaded lazily
    QHash<QString, QPixmap> pixmaps;
    std::set<std::string> unknownSinceTaken;
    int unknownCount = 0;
    bool listed = false;
};

Registry& registry() {
    static Registry instance;
    if (!instance.listed) {
        instance.listed = true;
        const QStringList files = QDir(resourceFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (const QString& file : files) {
            instance.renderers.emplace(file.chopped(4).toStdString(), nullptr);
        }
    }
    return instance;
}

QSvgRenderer* renderer(std::string_view name) {
    auto& renderers = registry().renderers;
    const auto found = renderers.find(name);
    if (found == renderers.end()) {
        return nullptr;
    }
    if (!found->second) {
        found->second = std::make_unique<QSvgRenderer>(resourceFolder + QString::fromUtf8(name.data(),
                                                       static_cast<qsizetype>(name.size())) + ".svg");
        found->second->setAspectRatioMode(Qt::KeepAspectRatio);
    }
    // A file that fails to parse keeps its renderer in the map, so it is not parsed again, and
    // yields null like an unknown name.
    return found->second->isValid() ? found->second.get() : nullptr;
}

// A dashed rounded square with a slash: plainly "no icon here", in a neutral grey of the tint's alpha.
void paintPlaceholder(QPainter& painter, double side) {
    const double inset = std::max(1.0, side * 0.12);
    const QRectF box(inset, inset, side - 2 * inset, side - 2 * inset);
    QPen pen(QColor(160, 160, 170), std::max(1.0, side / 14), Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(vornContinuousRoundedRect(box, side * 0.2));
    pen.setStyle(Qt::SolidLine);
    painter.setPen(pen);
    painter.drawLine(box.bottomLeft() + QPointF(side * 0.12, -side * 0.12), box.topRight() + QPointF(-side * 0.12, side * 0.12));
}

} // namespace

bool VornSymbols::contains(std::string_view name) { return registry().renderers.contains(name); }

std::vector<std::string> VornSymbols::names() {
    std::vector<std::string> out;
    for (const auto& entry : registry().renderers) {
        out.push_back(entry.first);
    }
    return out;
}

QPixmap VornSymbols::pixmap(std::string_view name, int pixels, const QColor& tint, double devicePixelRatio) {
    Registry& reg = registry();
    QSvgRenderer* svg = renderer(name);
    if (svg == nullptr) {
        // Counting comes before the cache lookup, so a request answered by a cached placeholder is
        // counted too.
        ++reg.unknownCount;
        reg.unknownSinceTaken.emplace(name);
    }
    // Unknown names share the key part "?", so they reuse one placeholder per size, tint and ratio
    // instead of filling the cache.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(svg != nullptr ? QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                                                : QStringLiteral("?"))
                            .arg(pixels)
                            .arg(tint.rgba(), 8, 16)
                            .arg(devicePixelRatio);
    if (const auto cached = reg.pixmaps.constFind(key); cached != reg.pixmaps.constEnd()) {
        return *cached;
    }
    // 15 logical pixels at ratio 1.5 give 22.5, rounded to 23; the minimum of 1 keeps the image
    // from being empty.
    const int side = std::max(1, static_cast<int>(std::lround(pixels * devicePixelRatio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (svg != nullptr) {
            svg->render(&painter, QRectF(0, 0, side, side));
            // SourceIn keeps the alpha already drawn and replaces its colour, so the SVG's own
            // colours are lost and a translucent tint thins the icon.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        } else {
            paintPlaceholder(painter, side);
        }
    }
    // Set only after painting: the drawing above works in device pixels, and a ratio set earlier
    // would scale it a second time.
    image.setDevicePixelRatio(devicePixelRatio);
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    if (reg.pixmaps.size() >= cacheLimit) {
        // The whole cache is dropped when full; pixmaps handed out earlier stay valid because
        // QPixmap shares its data by reference count.
        reg.pixmaps.clear();
    }
    reg.pixmaps.insert(key, pixmap);
    return pixmap;
}

void VornSymbols::paint(QPainter& painter, const QRectF& rect, std::string_view name, const QColor& tint) {
    const double side = std::min(rect.width(), rect.height());
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap icon = pixmap(name, static_cast<int>(std::lround(side)), tint, ratio);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The source rectangle is in device pixels, as icon.size() is, so the icon fills target even
    // when side was rounded.
    painter.drawPixmap(target, icon, QRectF(QPointF(0, 0), QSizeF(icon.size())));
}

int VornSymbols::unknownCount() { return registry().unknownCount; }

std::set<std::string> VornSymbols::takeUnknownNames() {
    std::set<std::string> out;
    // Swapping with an empty set returns the names and clears them in one step; unknownCount keeps
    // its total.
    out.swap(registry().unknownSinceTaken);
    return out;
}
