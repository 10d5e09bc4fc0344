#pragma once
// Internal to canvas_render: the PNG encoder behind exportPNG. Large bitmaps are filtered and
// deflated in strips of rows on several threads, joined into one zlib stream.

#include <string>

class QImage;

namespace CanvasRasterPNG {

/// PNG bytes of `image` as 8-bit RGBA, alpha un-premultiplied by Qt's own conversion (so the
/// pixels decode as QImageWriter would have written them), with a pHYs chunk of the image's dots
/// per metre when both are set. Compresses on up to `threadCount` threads. Throws
/// CanvasExportError(pngEncodingFailed) when zlib or memory fails.
std::string encode(const QImage& image, int threadCount);

} // namespace CanvasRasterPNG
