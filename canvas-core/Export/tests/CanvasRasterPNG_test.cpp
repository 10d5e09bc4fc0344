/*
 * Compares the multi-threaded PNG encoder with Qt's own writer and then takes its bytes apart. A
 * seeded image is encoded both ways, and both results go through the same Qt decoder, so any pixel
 * difference comes from the encoding. The encoder's bytes are also walked chunk by chunk, and the
 * joined IDAT data is inflated with zlib to prove that the threads' work forms a single stream.
 */
#include "canvas-core/Export/CanvasRasterPNG.h"

#include "canvas-core/Export/CanvasExportError.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Premultiplied pixels of every kind: clear, opaque and each alpha between, channels up to alpha.
QImage noise(int width, int height, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // mt19937's sequence is fixed by the standard, so a seed gives the same image on every
    // platform.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pick = random();
            // A quarter of the picks are clear, a quarter opaque, and the rest take bits 8 to 15:
            // 0x8002 % 4 is 2, so alpha is 0x80 = 128.
            const int alpha = pick % 4 == 0 ? 0 : pick % 4 == 1 ? 255 : static_cast<int>((pick >> 8) % 256);
            // Premultiplied pixels must not have a channel above alpha, hence the modulus of alpha
            // + 1.
            const auto channel = [&] { return alpha == 0 ? 0 : static_cast<int>(random() % (alpha + 1)); };
            // Smooth runs between the noise, like a drawing, so rows repeat.
            line[x] = x > 0 && pick % 7 < 3 ? line[x - 1] : qRgba(channel(), channel(), channel(), alpha);
        }
    }
    // The two densities differ so that swapped axes would show.
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(4252);
    return image;
}

QImage decode(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    // EXPECT, because ASSERT macros need a function that returns void.
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    return image;
}

QImage throughQtWriter(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return decode(std::string(data.constData(), static_cast<std::size_t>(data.size())));
}

// Reads a big-endian number; at + 3 must lie inside the string. Without the unsigned char casts a
// byte such as 0x89 could sign-extend and spoil the upper bits.
std::uint32_t u32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct Chunks {
    std::vector<std::string> types;
    std::string idat;
    bool crcsMatch = true;
};

Chunks chunksOf(const std::string& png) {
    Chunks chunks;
    // Chunks start after the 8-byte signature. Each has 12 bytes around its data: length, type and
    // CRC. An IHDR at 8 with 13 data bytes has its CRC at 29, and the next chunk starts at 33.
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = u32(png, at);
        if (at + 12 + length > png.size()) {
            ADD_FAILURE() << "chunk overruns the file";
            break;
        }
        const std::string type = png.substr(at + 4, 4);
        const auto* typeAndData = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        chunks.crcsMatch = chunks.crcsMatch && crc32(0, typeAndData, length + 4) == u32(png, at + 8 + length);
        // Runs of one type count once, so the number of IDAT chunks is free, but an IDAT after
        // another chunk would show up.
        if (chunks.types.empty() || chunks.types.back() != type) {
            chunks.types.push_back(type);
        }
        if (type == "IDAT") {
            chunks.idat.append(png, at + 8, length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

// One zlib stream, header and adler32 checked by inflate, holding `expected` bytes.
void expectOneZlibStream(const std::string& idat, std::size_t expected) {
    // The spare byte lets a stream that is one byte too long finish and fail on total_out.
    std::vector<unsigned char> out(expected + 1);
    z_stream stream{};
    ASSERT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(idat.data()));
    stream.avail_in = static_cast<uInt>(idat.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(stream.total_out, expected);
    // Bytes left over would mean a second stream or trailing data after the checksum.
    EXPECT_EQ(stream.avail_in, 0U);
    inflateEnd(&stream);
}

TEST(RasterPNGTest, DecodesToThePixelsQtsOwnWriterGivesInOneValidStream) {
    const struct { int width, height; } sizes[] = {{1, 1}, {3, 5}, {700, 800}, {20000, 60}, {1, 3000}};
    std::uint32_t seed = 1;
    for (const auto& size : sizes) {
        const QImage image = noise(size.width, size.height, seed++);
        const QImage expected = throughQtWriter(image).convertToFormat(QImage::Format_RGBA8888);
        for (const int threads : {1, 4, 16}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " +
                         std::to_string(threads) + " threads");
            const std::string png = CanvasRasterPNG::encode(image, threads);
            const QImage decoded = decode(png);
            ASSERT_EQ(decoded.size(), image.size());
            EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
            EXPECT_EQ(decoded.dotsPerMeterY(), 4252);
            EXPECT_TRUE(decoded.hasAlphaChannel());
            // QImage equality ignores the density, which is why that is checked separately.
            EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGBA8888), expected);

            const Chunks chunks = chunksOf(png);
            EXPECT_EQ(chunks.types, (std::vector<std::string>{"IHDR", "pHYs", "IDAT", "IEND"}));
            EXPECT_TRUE(chunks.crcsMatch);
            EXPECT_EQ(png.substr(8 + 8 + 8, 5), std::string("\x08\x06\x00\x00\x00", 5)); // 8-bit RGBA
            // Each row is one filter byte and four bytes a pixel: 3 x 5 gives 5 * 13 = 65.
            expectOneZlibStream(chunks.idat, static_cast<std::size_t>(size.height) * (4 * size.width + 1));
        }
    }
}

TEST(RasterPNGTest, NullImageFailsWithTheEncodingError) {
    try {
        (void)CanvasRasterPNG::encode(QImage(), 4);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), CanvasExportError(CanvasExportErrorCode::pngEncodingFailed).what());
    }
}

} // namespace
