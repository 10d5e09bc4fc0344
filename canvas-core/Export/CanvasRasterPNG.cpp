#include "canvas-core/Export/CanvasRasterPNG.h"

#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasRasterParallel.h"

#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace CanvasRasterPNG {

namespace {

// Level 1 with one fixed row filter: several times faster than libpng's per-row filter search at
// level 3, and on drawn boards (flat fills, smooth gradients) no larger a file.
constexpr int kDeflateLevel = 1;
constexpr unsigned char kFilterUp = 2;
// Raw (filtered) bytes per strip: enough to keep every thread busy, few enough to balance, and
// far below the size a chunk may have.
constexpr std::size_t kMinStripBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxStripBytes = std::size_t{32} << 20;
// Qt hands conversions of 65,536 pixels and more to its thread pool; ours already run in parallel.
constexpr int kConversionPixels = 65535;

[[noreturn]] void fail() {
    throw CanvasExportError(CanvasExportErrorCode::pngEncodingFailed);
}

void putU32(std::string& out, std::uint32_t value) {
    const std::array<char, 4> bytes{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                    static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes.data(), bytes.size());
}

std::uint32_t crcOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Appends length, type, data and the CRC of type and data.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    putU32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.append(type);
    out.append(data);
    putU32(out, crcOf(std::string_view(out).substr(typeAt)));
}

struct Strip {
    int top = 0;
    int rows = 0;
    std::string chunk; // a whole IDAT chunk
    uLong adler = 1;
    std::size_t rawBytes = 0;
};

// A raw deflate stream (no zlib header or trailer), ended however the strip's work ends.
struct Deflater {
    z_stream stream{};

    Deflater() {
        if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            fail();
        }
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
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

// Rows [top, top + rows) as PNG scanlines: the filter byte, then the Up differences of the RGBA
// bytes Qt's conversion gives (the row above the strip is converted too, as the reference).
std::vector<unsigned char> filteredRows(const QImage& image, int top, int rows) {
    const int width = image.width();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> out(static_cast<std::size_t>(rows) * (rowBytes + 1));
    std::vector<unsigned char> previous(rowBytes, 0);
    const int first = std::max(top - 1, 0);
    const int end = top + rows;
    const int perPass = std::max(1, kConversionPixels / width);
    unsigned char* line = out.data();
    for (int y = first; y < end; y += perPass) {
        const int count = std::min(perPass, end - y);
        const QImage source(image.constScanLine(y), width, count, image.bytesPerLine(), image.format());
        const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) {
            fail();
        }
        const unsigned char* above = previous.data();
        for (int r = 0; r < count; ++r) {
            const unsigned char* current = rgba.constScanLine(r);
            if (y + r >= top) {
                *line++ = kFilterUp;
                filterUp(line, current, above, rowBytes);
                line += rowBytes;
            }
            above = current;
        }
        std::memcpy(previous.data(), above, rowBytes);
    }
    return out;
}

// The strip as one raw deflate segment: ended by a sync flush so the next strip's segment may
// follow it, or by the final block when it is the last. The first carries the zlib header.
void compressStrip(const QImage& image, Strip& strip, bool first, bool last) {
    const std::vector<unsigned char> raw = filteredRows(image, strip.top, strip.rows);
    strip.rawBytes = raw.size();
    strip.adler = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));

    Deflater deflater;
    z_stream& stream = deflater.stream;
    std::string& chunk = strip.chunk;
    // Room for the whole segment in one call: the bound, and the sync flush's few bytes more.
    const std::size_t bound = deflateBound(&stream, static_cast<uLong>(raw.size())) + 16;
    chunk.resize(8 + 2 + bound + 4);
    std::size_t at = 8;
    if (first) {
        // CM 8, 32 KiB window, FLEVEL 0 (fastest), no dictionary; 0x7801 is a multiple of 31.
        chunk[at++] = static_cast<char>(0x78);
        chunk[at++] = static_cast<char>(0x01);
    }
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data() + at);
    stream.avail_out = static_cast<uInt>(chunk.size() - 4 - at);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done =
        last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    at += stream.total_out;
    if (!done) {
        fail();
    }
    chunk.resize(at);
    std::string head;
    putU32(head, static_cast<std::uint32_t>(at - 8));
    head.append("IDAT");
    chunk.replace(0, head.size(), head);
    putU32(chunk, crcOf(std::string_view(chunk).substr(4)));
}

// Strips of whole rows, raw sizes within kMinStripBytes ... kMaxStripBytes, about four per thread.
std::vector<Strip> planStrips(int width, int height, int threadCount) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    const std::size_t total = rowBytes * static_cast<std::size_t>(height);
    std::size_t target = total / (static_cast<std::size_t>(std::max(threadCount, 1)) * 4);
    target = std::clamp(target, kMinStripBytes, kMaxStripBytes);
    const int rowsPerStrip = static_cast<int>(std::max<std::size_t>(1, target / rowBytes));
    std::vector<Strip> strips;
    for (int top = 0; top < height; top += rowsPerStrip) {
        strips.push_back({top, std::min(rowsPerStrip, height - top), {}, 1, 0});
    }
    return strips;
}

// The whole file: header chunks, the strips' IDAT chunks, the stream's adler32 and the end.
std::string encodeStrips(const QImage& image, int threadCount) {
    std::vector<Strip> strips = planStrips(image.width(), image.height(), threadCount);
    CanvasRasterParallel::run(strips.size(), threadCount, [&](std::size_t i) {
        compressStrip(image, strips[i], i == 0, i + 1 == strips.size());
    });

    uLong adler = strips.front().adler;
    std::size_t size = 8 + 25 + 21 + 16 + 12;
    for (std::size_t i = 1; i < strips.size(); ++i) {
        adler = adler32_combine(adler, strips[i].adler, static_cast<z_off_t>(strips[i].rawBytes));
    }
    for (const Strip& strip : strips) {
        size += strip.chunk.size();
    }

    std::string png;
    png.reserve(size);
    png.append("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putU32(header, static_cast<std::uint32_t>(image.width()));
    putU32(header, static_cast<std::uint32_t>(image.height()));
    // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.append("\x08\x06\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
        std::string physical;
        putU32(physical, static_cast<std::uint32_t>(image.dotsPerMeterX()));
        putU32(physical, static_cast<std::uint32_t>(image.dotsPerMeterY()));
        physical.push_back('\x01'); // the unit is the metre
        appendChunk(png, "pHYs", physical);
    }
    for (Strip& strip : strips) {
        png.append(strip.chunk);
        std::string().swap(strip.chunk);
    }
    std::string trailer;
    putU32(trailer, static_cast<std::uint32_t>(adler));
    appendChunk(png, "IDAT", trailer);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace

std::string encode(const QImage& image, int threadCount) {
    if (image.isNull()) {
        fail();
    }
    try {
        return encodeStrips(image, threadCount);
    } catch (const std::bad_alloc&) {
        fail();
    }
}

} // namespace CanvasRasterPNG
