#pragma once
// Internal to canvas_render: the PNG encoder behind exportPNG. The picture arrives in bands of
// rows, each filtered and deflated on its own (on any thread) into a piece of one zlib stream, and
// the pieces are joined in order as they come, so no more than the bands in flight is held raw.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class QImage;

namespace CanvasRasterPNG {

/// One band of rows as a finished IDAT chunk: a raw deflate segment that the next band's segment
/// may follow, with the adler32 of its filtered bytes.
struct Segment {
    std::string chunk;
    std::uint32_t adler = 1;
    std::uint64_t filteredBytes = 0;
};

/// Filters and deflates every row of `rows` (any format Qt converts to RGBA8888; premultiplied
/// alpha is undone as QImageWriter would). The first band carries the zlib header, the last one
/// ends the stream. Throws CanvasExportError(pngEncodingFailed) when zlib or memory fails.
Segment compressBand(const QImage& rows, bool first, bool last);

/// The PNG file of a width x height 8-bit RGBA picture, built from its bands' segments handed in
/// any order from any thread; each is joined as soon as those above it are.
class BandedWriter {
public:
    /// `dotsPerMeterX/Y` go into a pHYs chunk when both are above 0.
    BandedWriter(int width, int height, int dotsPerMeterX, int dotsPerMeterY);

    /// The segment of band `index` (0 is the top band). Thread-safe.
    void put(std::size_t index, Segment segment);

    /// The whole file once every band has been put.
    std::string finish();

private:
    std::mutex m_mutex;
    std::string m_png;
    std::map<std::size_t, Segment> m_waiting;
    std::size_t m_next = 0;
    std::uint32_t m_adler = 1;
};

/// PNG bytes of `image` as 8-bit RGBA with a pHYs chunk of the image's dots per metre when both
/// are set, compressed on up to `threadCount` threads. Throws CanvasExportError(pngEncodingFailed).
std::string encode(const QImage& image, int threadCount);

} // namespace CanvasRasterPNG
