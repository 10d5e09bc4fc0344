#include "Slatehaven/Canvas/CanvasBandedFrame.h"

#include "Slatehaven/Canvas/CanvasBandWorkers.h"
#include "Slatehaven/Canvas/CanvasShapeRenderer.h"
#include "Slatehaven/Canvas/CanvasTextLayoutCache.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The first row of each band and the end of the last: rows split so that the bands have about
// equal work, taking each item's work as spread over the rows its area covers. Each cut then moves
// by a few rows to where the fewest items cross it: an item across a cut is drawn by both bands.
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
    // Items crossing a cut above each row, as changes from row to row.
    std::vector<int> crossing(static_cast<std::size_t>(rows) + 1, 0);
    double total = 0;
    const auto add = [&](const QRectF& area) {
        const double top = std::clamp(std::floor(area.top() * v.zoom + v.offsetY), 0.0, double(rows));
        const double bottom = std::clamp(std::ceil(area.bottom() * v.zoom + v.offsetY), 0.0, double(rows));
        if (bottom > top) {
            change[static_cast<std::size_t>(top)] += 1 / (bottom - top);
            change[static_cast<std::size_t>(bottom)] -= 1 / (bottom - top);
            total += 1;
            if (bottom - top > 1) {
                ++crossing[static_cast<std::size_t>(top) + 1];
                --crossing[static_cast<std::size_t>(bottom)];
            }
        }
    };
    for (const CanvasFramePlan::Item& item : plan.nodes) {
        add(item.selected ? item.area : item.body);
    }
    for (const CanvasFramePlan::Link& link : plan.edges) {
        add(link.area);
    }
    if (!(total > 0)) {
        return edges;
    }
    // Every row also costs a little of its own.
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
    for (std::size_t row = 1; row < crossing.size(); ++row) {
        crossing[row] += crossing[row - 1];
    }
    // Within a few rows the work hardly changes; each cut stays below the next one's reach.
    constexpr int reach = 4;
    for (std::size_t cut = 1; cut + 1 < edges.size(); ++cut) {
        const int at = edges[cut];
        int best = at;
        for (int row = std::max(at - reach, edges[cut - 1] + 1); row <= std::min(at + reach, edges[cut + 1] - reach - 1);
             ++row) {
            const int fewer = crossing[static_cast<std::size_t>(row)] - crossing[static_cast<std::size_t>(best)];
            if (fewer < 0 || (fewer == 0 && std::abs(row - at) < std::abs(best - at))) {
                best = row;
            }
        }
        edges[cut] = best;
    }
    return edges;
}

// Waits for `counter` to reach `value`, asleep: a thread spinning here would take the core from
// the one it waits for whenever the bands outnumber the free cores.
void awaitAtLeast(std::atomic<int>& counter, int value) {
    for (int now = counter.load(std::memory_order_acquire); now < value; now = counter.load(std::memory_order_acquire)) {
        counter.wait(now, std::memory_order_acquire);
    }
}

void setStep(std::atomic<int>& step, int value) {
    step.store(value, std::memory_order_release);
    step.notify_all();
}

} // namespace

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
    CanvasDrawingPass::draw(painter, direct, size, &m_index);
}

void CanvasBandedFrame::paint(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size,
                              const std::function<void()>& meanwhile) {
    const QTransform device = painter.deviceTransform();
    const double ratio = device.m11();
    const QSizeF scaled = size * ratio;
    // Bands need whole device rows: a whole ratio as well as whole pixels. Before the workers are
    // up, a small board is drawn on the calling thread alone, and they start after: each first
    // loads fonts of its own, which would cost a first frame more than its drawing.
    const CanvasBoard& board = inputs.engine.board;
    const bool alone =
        board.nodes.size() + board.edges.size() <= kDrawnAlone && !CanvasBandWorkers::started();
    const bool whole = CanvasBandWorkers::count() > 1 && CanvasDrawingPass::atWholePixels(device, size) &&
                       ratio >= 1 && ratio == std::round(ratio);
    if (!whole || alone || scaled.isEmpty()) {
        drawDirectly(painter, inputs, size);
        if (meanwhile) {
            meanwhile();
        }
        if (alone) {
            CanvasBandWorkers::start();
        }
        return;
    }
    const QSize pixels = scaled.toSize();
    if (m_image.size() != pixels || m_image.devicePixelRatio() != ratio) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
    }
    render(m_image, inputs, CanvasBandWorkers::count(), meanwhile);
    painter.drawImage(QPointF(0, 0), m_image);
}

void CanvasBandedFrame::render(QImage& image, const CanvasDrawingInputs& inputs, int bands,
                               const std::function<void()>& meanwhile) {
    const double ratio = image.devicePixelRatio();
    const QSizeF size = image.deviceIndependentSize();
    if (ratio != std::round(ratio)) {
        {
            QPainter painter(&image);
            drawDirectly(painter, inputs, size);
        }
        if (meanwhile) {
            meanwhile();
        }
        return;
    }
    // One call wakes the workers for the whole frame: each plans its part, waits while the calling
    // thread joins the parts and cuts the bands, then draws its band (a second call would wait
    // for sleeping workers to wake again). The kept backdrop is copied into the frame in slices by
    // the workers once their plan parts are out, while the calling thread joins the plan; one made
    // anew is drawn first, slice by slice. Under a lines grid, stroked live and whole, the backdrop
    // is drawn on the calling thread while the workers plan (or after, when the plan needs none).
    QTransform device;
    device.scale(ratio, ratio);
    CanvasBackgroundLayer::Kept kept = CanvasBackgroundLayer::Kept::none;
    bool slicing = false;
    std::function<void()> background = [&] {
        if (kept != CanvasBackgroundLayer::Kept::whole) {
            QPainter painter(&image);
            CanvasDrawingPass::drawBackground(painter, inputs.engine.board, size, &m_background);
        }
    };
    const int workers = CanvasBandWorkers::count();
    if (m_bands.empty()) {
        const std::size_t limit = std::max<std::size_t>(CanvasTextLayoutCache::limit / workers, 4000);
        for (int i = 0; i < workers; ++i) {
            m_bands.push_back(std::make_unique<CanvasTextLayoutCache>(limit));
        }
    }
    // Every band paints the one picture, clipped to its own rows: the clip only drops pixels, so
    // each is the one a painter of the whole canvas gives.
    const int count = std::clamp(bands, 1, workers);
    uchar* const bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const QImage::Format format = image.format();
    const QSize pixels = image.size();
    const int dotsX = image.dotsPerMeterX();
    const int dotsY = image.dotsPerMeterY();
    // Band edges on whole points: whole device rows at the whole ratio.
    const int points = static_cast<int>(std::ceil(size.height()));

    // The frame's steps: 1 once the plan's parts are out (or none will be), 2 once the bands are
    // cut. The parts go to whoever comes first, the calling thread too, so a worker that wakes
    // late holds nothing up, and the frame is drawn on one thread alone when the workers are gone.
    std::atomic<int> step{0};
    std::atomic<const std::function<void(int)>*> planJob{nullptr};
    std::atomic<int> nextPart{0};
    std::atomic<int> partsDone{0};
    const auto planParts = [&] {
        const std::function<void(int)>* job = planJob.load(std::memory_order_acquire);
        for (int part = nextPart.fetch_add(1, std::memory_order_relaxed); job != nullptr && part < workers;
             part = nextPart.fetch_add(1, std::memory_order_relaxed)) {
            (*job)(part);
            if (partsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == workers) {
                partsDone.notify_all();
            }
        }
    };
    // The frame's picture from row `top` to row `bottom` (in points), as a picture of its own.
    const auto rowsImage = [&](int top, int bottom) {
        const int first = static_cast<int>(std::lround(top * ratio));
        const int last = std::min(static_cast<int>(std::lround(bottom * ratio)), pixels.height());
        QImage rows(bits + static_cast<qsizetype>(first) * bytesPerLine, pixels.width(), last - first, bytesPerLine,
                    format);
        rows.setDevicePixelRatio(ratio);
        rows.setDotsPerMeterX(dotsX);
        rows.setDotsPerMeterY(dotsY);
        return rows;
    };
    // The kept backdrop goes into the frame in slices, to whoever comes first once the plan's parts
    // are out: drawn first when made anew, then copied, so the bands find their rows ready.
    std::atomic<int> nextSlice{0};
    std::atomic<int> slicesDone{0};
    const auto drawSlices = [&] {
        for (int slice = slicing ? nextSlice.fetch_add(1, std::memory_order_relaxed) : workers; slice < workers;
             slice = nextSlice.fetch_add(1, std::memory_order_relaxed)) {
            const int top = points * slice / workers;
            const int bottom = points * (slice + 1) / workers;
            if (bottom > top) {
                const QRectF rows(0, top, size.width(), bottom - top);
                if (m_background.undrawn()) {
                    m_background.drawRows(rows);
                }
                QImage picture = rowsImage(top, bottom);
                QPainter painter(&picture);
                painter.translate(0, -top);
                painter.setClipRect(rows);
                m_background.drawKept(painter);
            }
            if (slicesDone.fetch_add(1, std::memory_order_acq_rel) + 1 == workers) {
                slicesDone.notify_all();
            }
        }
    };
    CanvasFramePlan plan;
    std::vector<int> edges;
    const auto drawBand = [&](int band) {
        awaitAtLeast(step, 1);
        planParts();
        drawSlices();
        awaitAtLeast(step, 2);
        if (band >= count) {
            return;
        }
        const int top = edges[static_cast<std::size_t>(band)];
        const int bottom = edges[static_cast<std::size_t>(band) + 1];
        if (bottom <= top) {
            return;
        }
        if (slicing) {
            drawSlices();
            awaitAtLeast(slicesDone, workers);
        }
        // The band paints on the picture down to its last row: Qt's rasteriser walks every row of
        // the device a shape covers, clipped or not, and a device ending there spares it the rows
        // below. The rows above stay in: moving the device's origin would round places otherwise.
        const QRectF shown(0, top, size.width(), bottom - top);
        const CanvasShapeRenderer::RowsOfPicture whole(rowsImage(0, points), shown);
        QImage rows = rowsImage(0, bottom);
        QPainter painter(&rows);
        CanvasDrawingInputs mine = inputs;
        mine.textCache = m_bands[static_cast<std::size_t>(band)].get();
        mine.grid = false;
        CanvasDrawingPass::drawPlanned(painter, mine, plan, size, shown);
    };
    CanvasBandWorkers::run(drawBand, [&] {
        kept = m_background.prepare(device, inputs.engine.board, size, true);
        slicing = kept == CanvasBackgroundLayer::Kept::whole;
        const auto planInParts = [&](const std::function<void(int)>& job) {
            planJob.store(&job, std::memory_order_release);
            setStep(step, 1);
            if (background) {
                std::exchange(background, nullptr)();
            }
            planParts();
            awaitAtLeast(partsDone, workers);
        };
        plan = CanvasDrawingPass::plan(inputs, size, workers, planInParts, &m_index);
        planJob.store(nullptr, std::memory_order_release);
        if (background) {
            background();
        }
        edges = bandEdges(inputs, plan, points, count);
        setStep(step, 2);
        if (meanwhile) {
            meanwhile();
        }
    });
    m_background.drawn();
}
