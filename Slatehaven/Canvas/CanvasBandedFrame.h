#pragma once
// The canvas's frame drawn on many cores at once.

#include "Slatehaven/Canvas/CanvasDrawingPass.h"

#include <QImage>
#include <QSizeF>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

/// A whole frame (backdrop, grid and world layer) drawn in horizontal bands at once, then shown.
/// Every band paints the one picture through a painter of its own, clipped to its rows; the world
/// layer is clipped to what it draws whether drawn whole or in bands, so each pixel is the one a
/// single painter gives. Each band keeps its laid-out text between frames. A painter whose device is
/// not at a whole ratio and whole pixels is drawn on directly.
class CanvasBandedFrame {
public:
    CanvasBandedFrame();
    ~CanvasBandedFrame();
    CanvasBandedFrame(const CanvasBandedFrame&) = delete;
    CanvasBandedFrame& operator=(const CanvasBandedFrame&) = delete;

    /// Nodes and edges of a board that `paint` draws on the calling thread alone while the band
    /// workers are not up yet.
    static constexpr std::size_t kDrawnAlone = 64;

    /// Draws the frame over a canvas of `size` points; the inputs' text cache is not used.
    /// `meanwhile` runs on the calling thread while the bands draw (or after a direct drawing).
    void paint(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size,
               const std::function<void()>& meanwhile = nullptr);
    /// Draws the frame into `image`, at its device pixel ratio, in `bands` bands (1 ... the workers);
    /// at a ratio that is not whole, in one pass on the calling thread.
    void render(QImage& image, const CanvasDrawingInputs& inputs, int bands,
                const std::function<void()>& meanwhile = nullptr);

private:
    void drawDirectly(QPainter& painter, const CanvasDrawingInputs& inputs, QSizeF size);

    // Each band's laid-out text, kept on its own worker.
    std::vector<std::unique_ptr<CanvasTextLayoutCache>> m_bands;
    CanvasBackgroundLayer m_background;
    CanvasSpatialIndex m_index = CanvasDrawingPass::makeIndex();
    std::unique_ptr<CanvasTextLayoutCache> m_direct;
    QImage m_image;
};
