#include "canvas-core/Export/CanvasRasterPNG.h"

#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasRasterParallel.h"

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace CanvasRasterPNG {

namespace {

// Level 1 with one fixed row filter: several times faster than libpng's per-row filter search at
// level 3, and on drawn boards (flat fills, smooth gradients) no larger a file.
constexpr int kDeflateLevel = 1;
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterUp = 2;
// Raw (filtered) bytes per strip of a whole image: enough to keep every thread busy, few enough
// to balance, and far below the size a chunk may have.
constexpr std::size_t kMinStripBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxStripBytes = std::size_t{32} << 20;
// Qt hands conversions of 65,536 pixels and more to its thread pool; ours already run in parallel.
constexpr int kConversionPixels = 65535;
// Deflate output is taken in steps of this size.
constexpr std::size_t kOutputStep = std::size_t{256} << 10;

[[noreturn]] void fail() {
    throw CanvasExportError(CanvasExportErrorCode::pngEncodingFailed);
}

void putU32(std::string& out, std::uint32_t value) {
    const std::array<char, 4> bytes{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                    static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes.data(), bytes.size());
}

void setU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    }
}

std::uint32_t crcOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Appends length, type, data and the CRC of type and data.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type);
    out.append(data);
    putU32(out, crcOf(std::string_view(out).substr(typeAt)));
}

// A raw deflate stream (no zlib header or trailer) writing into the end of a chunk.
class Deflater {
public:
    explicit Deflater(std::string& out) : m_out(out) {
        if (deflateInit2(&m_stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            fail();
        }
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `bytes`; with Z_SYNC_FLUSH or Z_FINISH also ends the segment.
    void feed(const unsigned char* bytes, std::size_t size, int flush) {
        m_stream.next_in = const_cast<Bytef*>(bytes);
        m_stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            const std::size_t used = m_out.size();
            m_out.resize(used + kOutputStep);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_out.data() + used);
            m_stream.avail_out = static_cast<uInt>(kOutputStep);
            const int result = deflate(&m_stream, flush);
            m_out.resize(m_out.size() - m_stream.avail_out);
            if (result == Z_STREAM_ERROR) {
                fail();
            }
            const bool drained = m_stream.avail_out > 0;
            if (flush == Z_FINISH ? result == Z_STREAM_END : drained && m_stream.avail_in == 0) {
                return;
            }
            if (drained && result != Z_OK && result != Z_BUF_ERROR) {
                fail();
            }
        }
    }

private:
    std::string& m_out;
    z_stream m_stream{};
};

// out = current - above, byte by byte modulo 256; eight bytes at a time without borrows between
// them (the high bits are split off and put back by xor).
void filterUp(unsigned char* out, const unsigned char* current, const unsigned char* above, std::size_t n) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, current + i, 8);
        std::memcpy(&b, above + i, 8);
        const std::uint64_t difference = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
        std::memcpy(out + i, &difference, 8);
    }
    for (; i < n; ++i) {
        out[i] = static_cast<unsigned char>(current[i] - above[i]);
    }
}

// Strips of whole rows, raw sizes within kMinStripBytes ... kMaxStripBytes, about four per thread.
int rowsPerStrip(int width, int height, int threadCount) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    std::size_t target = total / (static_cast<std::size_t>(std::max(threadCount, 1)) * 4);
    target = std::clamp(target, kMinStripBytes, kMaxStripBytes);
    return static_cast<int>(std::max<std::size_t>(1, target / rowBytes));
}

} // namespace

Segment compressBand(const QImage& rows, bool first, bool last) {
    if (rows.isNull()) {
        fail();
    }
    try {
        const int width = rows.width(), height = rows.height();
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        Segment segment;
        std::string& chunk = segment.chunk;
        chunk.reserve(kOutputStep);
        chunk.append(8, '\0'); // length and type, set below
        if (first) {
            // CM 8, 32 KiB window, FLEVEL 0 (fastest), no dictionary; 0x7801 is a multiple of 31.
            chunk.append("\x78\x01", 2);
        }
        Deflater deflater(chunk);
        uLong adler = adler32(0, nullptr, 0);
        // Each band stands alone, so its first row is unfiltered; the others are Up differences.
        std::vector<unsigned char> previous(rowBytes);
        const int perPass = std::max(1, kConversionPixels / std::max(width, 1));
        std::vector<unsigned char> filtered(static_cast<std::size_t>(perPass) * (rowBytes + 1));
        for (int y = 0; y < height; y += perPass) {
            const int count = std::min(perPass, height - y);
            const QImage source(rows.constScanLine(y), width, count, rows.bytesPerLine(), rows.format());
            const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
            if (rgba.isNull()) {
                fail();
            }
            unsigned char* line = filtered.data();
            for (int r = 0; r < count; ++r) {
                const unsigned char* current = rgba.constScanLine(r);
                if (y + r == 0) {
                    *line++ = kFilterNone;
                    std::memcpy(line, current, rowBytes);
                } else {
                    *line++ = kFilterUp;
                    filterUp(line, current, r > 0 ? rgba.constScanLine(r - 1) : previous.data(), rowBytes);
                }
                line += rowBytes;
            }
            std::memcpy(previous.data(), rgba.constScanLine(count - 1), rowBytes);
            const std::size_t size = static_cast<std::size_t>(line - filtered.data());
            adler = adler32_z(adler, filtered.data(), size);
            segment.filteredBytes += size;
            const bool end = y + count >= height;
            deflater.feed(filtered.data(), size, end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH);
        }
        if (height == 0) {
            deflater.feed(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
        }
        setU32(chunk, 0, static_cast<std::uint32_t>(chunk.size() - 8));
        chunk.replace(4, 4, "IDAT");
        putU32(chunk, crcOf(std::string_view(chunk).substr(4)));
        segment.adler = static_cast<std::uint32_t>(adler);
        return segment;
    } catch (const std::bad_alloc&) {
        fail();
    }
}

BandedWriter::BandedWriter(int width, int height, int dotsPerMeterX, int dotsPerMeterY) {
    m_png.append("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.append("\x08\x06\x00\x00\x00", 5);
    appendChunk(m_png, "IHDR", header);
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        std::string physical;
        putU32(physical, static_cast<std::uint32_t>(dotsPerMeterX));
        putU32(physical, static_cast<std::uint32_t>(dotsPerMeterY));
        physical.push_back('\x01'); // the unit is the metre
        appendChunk(m_png, "pHYs", physical);
    }
}

void BandedWriter::put(std::size_t index, Segment segment) {
    const std::lock_guard lock(m_mutex);
    try {
        m_waiting.emplace(index, std::move(segment));
        for (auto next = m_waiting.find(m_next); next != m_waiting.end(); next = m_waiting.find(m_next)) {
            const Segment& ready = next->second;
            m_png.append(ready.chunk);
            m_adler = m_next == 0 ? ready.adler
                                  : static_cast<std::uint32_t>(adler32_combine64(
                                        m_adler, ready.adler, static_cast<z_off64_t>(ready.filteredBytes)));
            m_waiting.erase(next);
            ++m_next;
        }
    } catch (const std::bad_alloc&) {
        fail();
    }
}

std::string BandedWriter::finish() {
    const std::lock_guard lock(m_mutex);
    if (!m_waiting.empty()) {
        fail();
    }
    std::string trailer;
    putU32(trailer, m_adler);
    appendChunk(m_png, "IDAT", trailer);
    appendChunk(m_png, "IEND", {});
    return std::move(m_png);
}

std::string encode(const QImage& image, int threadCount) {
    if (image.isNull()) {
        fail();
    }
    const int width = image.width(), height = image.height();
    const int rows = rowsPerStrip(width, height, threadCount);
    const std::size_t strips = static_cast<std::size_t>((height + rows - 1) / rows);
    BandedWriter writer(width, height, image.dotsPerMeterX(), image.dotsPerMeterY());
    CanvasRasterParallel::run(strips, threadCount, [&](std::size_t i) {
        const int top = static_cast<int>(i) * rows;
        const QImage strip(image.constScanLine(top), width, std::min(rows, height - top),
                           image.bytesPerLine(), image.format());
        writer.put(i, compressBand(strip, i == 0, i + 1 == strips));
    });
    return writer.finish();
}

} // namespace CanvasRasterPNG
