#include "Slatehaven/Canvas/CanvasBandedFrame.h"

#include "Slatehaven/Canvas/CanvasBandWorkers.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The first row of each band and the end of the last: rows split so that the bands have about
// equal work, taking each item's work as spread over the rows its area covers.
std::vector<int> bandEdges(const CanvasDrawingInputs& inputs, const CanvasFramePlan& plan, int rows, int count) {
    std::vector<int> edges(static_cast<std::size_t>(count) + 1, rows);
    for (int band = 0; band < count; ++band) {
        edges[static_cast<std::size_t>(band)] = rows * band / count;
    }
    if (!inputs.cull || !plan.drawable || count == 1 || rows <= count) {
        return edges;
    }
    const CanvasViewport& v = inputs.engine.board.viewport;
    std::vector<double> change(static_cast<std::size_t>(rows) + 1, 0);
    double total = 0;
    const auto add = [&](const QRectF& area) {
        const double top = std::clamp(std::floor(area.top() * v.zoom + v.offsetY), 0.0, double(rows));
        const double bottom = std::clamp(std::ceil(area.bottom() * v.zoom + v.offsetY), 0.0, double(rows));
        if (bottom > top) {
            change[static_cast<std::size_t>(top)] += 1 / (bottom - top);
            change[static_cast<std::size_t>(bottom)] -= 1 / (bottom - top);
            total += 1;
        }
    };
    for (const CanvasFramePlan::Item& item : plan.nodes) {
        add(item.area);
    }
    for (const CanvasFramePlan::Link& link : plan.edges) {
        add(link.area);
    }
    if (!(total > 0)) {
        return edges;
    }
    // Every row also costs a little of its own (copying it in and out).
    const double base = total / rows / 50;
    total += base * rows;
    double perRow = 0;
    double done = 0;
    int band = 1;
    for (int row = 0; row < rows && band < count; ++row) {
        perRow += change[static_cast<std::size_t>(row)];
        done += perRow + base;
        while (band < count && done >= total * band / count) {
            edges[static_cast<std::size_t>(band++)] = row + 1;
        }
    }
    return edges;
}

// Each band draws into a picture of the whole canvas's size; together they may hold this much.
constexpr qsizetype kMaxScratchBytes = qsizetype{128} << 20;

} // namespace

struct CanvasBandedFrame::Band {
    explicit Band(std::size_t textLimit) : text(textLimit) {}
    CanvasTextLayoutCache text;
    /// The band's own picture of the whole canvas: only its rows are read and kept.
    QImage scratch;
};

CanvasBandedFrame::CanvasBandedFrame() = default;

CanvasBandedFrame::~CanvasBandedFrame() {
    // A band's layouts hold its worker's font engines: they go on that worker.
    if (!m_bands.empty()) {
        CanvasBandWorkers::run([this](int band) { m_bands[static_cast<std::size_t>(band)].reset(); });
    }
}

void CanvasBandedFrame::drawDirectly(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size) {
    if (m_direct == nullptr) {
        m_direct = std::make_unique<CanvasTextLayoutCache>();
    }
    CanvasDrawingInputs direct = inputs;
    direct.textCache = m_direct.get();
    direct.grid = false;
    CanvasDrawingPass::drawBackground(painter, inputs.engine.board, size, &m_background);
    CanvasDrawingPass::draw(painter, direct, size);
}

void CanvasBandedFrame::paint(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size) {
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    const QSizeF scaled = size * ratio;
    const bool whole = CanvasBandWorkers::count() > 1 && device.type() <= QTransform::TxScale && ratio >= 1 &&
                       ratio == std::round(ratio) && device.m22() == ratio && device.dx() == std::round(device.dx()) &&
                       device.dy() == std::round(device.dy()) && scaled.width() == std::round(scaled.width()) &&
                       scaled.height() == std::round(scaled.height());
    if (!whole || scaled.isEmpty()) {
        drawDirectly(painter, inputs, size);
        return;
    }
    const QSize pixels = scaled.toSize();
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
    }
    render(m_image, inputs, CanvasBandWorkers::count());
    painter.drawImage(QPointF(0, 0), m_image);
}

void CanvasBandedFrame::render(QImage& image, const CanvasDrawingInputs& inputs, int bands) {
    const double ratio = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    if (ratio != std::round(ratio)) {
        QPainter painter(&image);
        drawDirectly(painter, inputs, size);
        return;
    }
    {
        QPainter painter(&image);
        CanvasDrawingPass::drawBackground(painter, inputs.engine.board, size, &m_background);
    }
    const int workers = CanvasBandWorkers::count();
    const CanvasFramePlan plan = CanvasDrawingPass::plan(inputs, size, workers, CanvasBandWorkers::run);
    if (m_bands.empty()) {
        const std::size_t limit = std::max<std::size_t>(CanvasTextLayoutCache::limit / workers, 4000);
        for (int i = 0; i < workers; ++i) {
            m_bands.push_back(std::make_unique<Band>(limit));
        }
    }
    // A band paints a whole-canvas picture of its own, of which only its rows are taken: Qt clips
    // thin lines and dashes to the device's edges and places their pixels by where it cut them, so
    // a device of the band's rows alone would draw a line crossing its edge a little apart.
    // One band draws straight into the picture.
    const qsizetype fit = kMaxScratchBytes / std::max<qsizetype>(image.sizeInBytes(), 1);
    const int count = static_cast<int>(std::clamp<qsizetype>(std::min<qsizetype>(bands, fit), 1, workers));
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int height = image.height();
    // Band edges on whole points: whole device rows at the whole ratio.
    const int scale = static_cast<int>(std::lround(ratio));
    const int points = static_cast<int>(std::ceil(size.height()));
    const std::vector<int> edges = bandEdges(inputs, plan, points, count);
    CanvasBandWorkers::run([&](int band) {
        Band& own = *m_bands[static_cast<std::size_t>(band)];
        if (band >= count || count == 1) {
            own.scratch = QImage();
        }
        if (count == 1 && band == 0) {
            QPainter painter(&image);
            CanvasDrawingInputs mine = inputs;
            mine.textCache = &own.text;
            mine.grid = false;
            CanvasDrawingPass::drawPlanned(painter, mine, plan, size, QRectF(QPointF(0, 0), size));
            return;
        }
        if (band >= count) {
            return;
        }
        const int top = edges[static_cast<std::size_t>(band)];
        const int bottom = edges[static_cast<std::size_t>(band) + 1];
        const int firstRow = std::min(top * scale, height);
        const int endRow = std::min(bottom * scale, height);
        if (endRow <= firstRow) {
            return;
        }
        if (own.scratch.size() != image.size() || own.scratch.format() != image.format() ||
            own.scratch.bytesPerLine() != bytesPerLine) {
            own.scratch = QImage(image.size(), image.format());
            own.scratch.fill(Qt::transparent);
        }
        own.scratch.setDevicePixelRatio(ratio);
        own.scratch.setDotsPerMeterX(image.dotsPerMeterX());
        own.scratch.setDotsPerMeterY(image.dotsPerMeterY());
        const qsizetype offset = bytesPerLine * firstRow;
        const qsizetype length = bytesPerLine * (endRow - firstRow);
        std::memcpy(own.scratch.bits() + offset, bits + offset, static_cast<std::size_t>(length));
        {
            QPainter painter(&own.scratch);
            CanvasDrawingInputs mine = inputs;
            mine.textCache = &own.text;
            mine.grid = false;
            CanvasDrawingPass::drawPlanned(painter, mine, plan, size, QRectF(0, top, size.width(), bottom - top));
        }
        std::memcpy(bits + offset, own.scratch.constBits() + offset, static_cast<std::size_t>(length));
    });
}
