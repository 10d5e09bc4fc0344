/*
 * Checks the vision services on images built in memory: black text drawn by Qt, and a computed
 * pattern whose content can be moved by a known amount. The reading and language tests depend on
 * the installed tesseract data, English and in one case Turkish, while the retry order is checked
 * with a fake attempt that records how it was called. Drawing text first creates one Qt
 * application that later calls share.
 */
#include "VornKit/Vision/VornVisionServices.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Text drawing needs a QGuiApplication; the offscreen platform needs no display.
QGuiApplication& guiApp() {
    // QGuiApplication refers to argc and argv for as long as it lives, so they are static like the
    // application itself, which is built on the first call.
    static int argc = 3;
    static char arg0[] = "vision_tests", arg1[] = "-platform", arg2[] = "offscreen";
    static char* argv[] = {arg0, arg1, arg2, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

VornRGBAImage fromQImage(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    VornRGBAImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    // Going through constScanLine row by row keeps the copy independent of the QImage's own row
    // step; the target rows are packed without gaps.
    for (int y = 0; y < out.height; ++y) {
        std::memcpy(out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4,
                    image.constScanLine(y), static_cast<std::size_t>(out.width) * 4);
    }
    return out;
}

// `baseline` is the left end of the text's baseline, not a top corner. guiApp() has to come before
// the font and painter are used.
VornRGBAImage textImage(const QString& text, int width, int height, QPoint baseline) {
    guiApp();
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("DejaVu Sans");
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(baseline, text);
    painter.end();
    return fromQImage(image);
}

// A picture with structure in every direction, for the shift and similarity tests.
VornRGBAImage pattern(int width, int height, double shiftX, double shiftY, int seed) {
    VornRGBAImage image = VornRGBAImage::filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Subtracting the shift moves the content by plus that shift: with shiftX 7, the
            // bright spot centred at u = 60 lands at x = 67.
            double u = x - shiftX, v = y - shiftY;
            // The value stays between 127 - 60 = 67 and 127 + 60 + 60 = 247, so the clamp cuts
            // nothing unless these amplitudes grow.
            double value = 127 + 60 * std::sin(u * 0.11 + seed) * std::cos(v * 0.07) +
                           60 * std::exp(-((u - 60) * (u - 60) + (v - 50) * (v - 50)) / 300.0);
            auto byte = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            image.pixels[i] = byte;
            image.pixels[i + 1] = static_cast<std::uint8_t>(255 - byte);
            image.pixels[i + 2] = static_cast<std::uint8_t>(seed * 40);
        }
    }
    return image;
}

TEST(VornVisionServices, ReadsOneLineOfTextWithItsBoxFromTheLowerLeft) {
    // The text starts at x 40 of 400, so box.x should be near 0.1. Its baseline at row 80 of 120
    // leaves 40 rows below, so box.y should be near 40 / 120.
    VornRGBAImage image = textImage("HELLO 42", 400, 120, QPoint(40, 80));
    VornOCRResult result = VornVisionServices::recognizeText(image, {"en-US"}, true);
    // ASSERT ends the test here on a wrong count, before lines[0] is indexed.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0].text, "HELLO 42");
    const VornNormalizedRect& box = result.lines[0].boundingBox;
    // The glyphs stand between about y 50 and 80 of 120 from the top: 0.33 to 0.58 from the bottom.
    EXPECT_NEAR(box.x, 0.1, 0.05);
    EXPECT_NEAR(box.y, 40.0 / 120.0, 0.07);
    EXPECT_NEAR(box.y + box.height, 70.0 / 120.0, 0.07);
    EXPECT_GT(box.width, 0.4);
    EXPECT_GT(result.lines[0].confidence, 0.5f);
    EXPECT_LE(result.lines[0].confidence, 1.0f);
}

// Finding no text has to count as success: if the last attempt threw instead, the error would come
// out of this call.
TEST(VornVisionServices, AnImageWithoutTextGivesAnEmptyResult) {
    VornOCRResult result =
        VornVisionServices::recognizeText(VornRGBAImage::filled(200, 100, 255, 255, 255), {"en"}, false);
    EXPECT_TRUE(result.lines.empty());
    EXPECT_EQ(result.fullText(), "");
}

TEST(VornVisionServices, FullTextJoinsLinesWithLineFeeds) {
    VornOCRResult result{{{"A", {}, 1}, {"B", {}, 1}}};
    EXPECT_EQ(result.fullText(), "A\nB");
}

TEST(VornVisionServices, FallbackLadderKeepsOnlyTheLastError) {
    using Level = VornVisionServices::RecognitionLevel;
    struct Step {
        Level level;
        bool simpler;
    };
    struct Case {
        const char* name;
        int failures; // attempts that fail before one succeeds
        std::vector<Step> expectedAttempts;
        bool expectThrow;
    };
    const Case cases[] = {
        {"first attempt succeeds", 0, {{Level::accurate, false}}, false},
        {"simpler accurate attempt succeeds", 1, {{Level::accurate, false}, {Level::accurate, true}}, false},
        {"fast attempt succeeds",
         2,
         {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}},
         false},
        {"all fail", 3, {{Level::accurate, false}, {Level::accurate, true}, {Level::fast, true}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> seen;
        auto fake = [&](const VornRGBAImage&, const std::vector<std::string>&, Level level, bool simpler) {
            // The call is recorded before the comparison, so with failures = 1 the first call
            // throws (1 <= 1) and the second returns (2 > 1). The count also serves as the error
            // code, which tells the attempts' errors apart.
            seen.push_back({level, simpler});
            if (static_cast<int>(seen.size()) <= c.failures) {
                throw VornVisionError("test", static_cast<int>(seen.size()), "attempt failed");
            }
            return VornOCRResult{{{"ok", {}, 1}}};
        };
        if (c.expectThrow) {
            try {
                // An empty image is enough, because the ladder does not look at it and the fake
                // ignores it.
                VornVisionServices::recognizeText({}, {}, true, fake);
                ADD_FAILURE() << "no error";
            } catch (const VornVisionError& error) {
                EXPECT_EQ(error.code(), 3); // the last attempt's error
            }
        } else {
            EXPECT_EQ(VornVisionServices::recognizeText({}, {}, true, fake).fullText(), "ok");
        }
        ASSERT_EQ(seen.size(), c.expectedAttempts.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].level, c.expectedAttempts[i].level);
            EXPECT_EQ(seen[i].simpler, c.expectedAttempts[i].simpler);
        }
    }
}

TEST(VornVisionServices, LanguageTagsMapToInstalledTesseractData) {
    // "en-US" and "en" both give "eng", listed once at its first place. "xx-YY" matches no table
    // entry and is not three characters long, so the fallback applies.
    EXPECT_EQ(VornVisionServices::tesseractLanguages({"en-US", "tr-TR", "en"}),
              (std::vector<std::string>{"eng", "tur"}));
    EXPECT_EQ(VornVisionServices::tesseractLanguages({}), std::vector<std::string>{"eng"});
    EXPECT_EQ(VornVisionServices::tesseractLanguages({"xx-YY"}), std::vector<std::string>{"eng"});
}

TEST(VornVisionServices, OffsetOfAShiftedImageIsTheShift) {
    struct Case {
        double dx, dy;
    };
    // Covers no shift, one axis, both axes and negative values. The shifts are small against the
    // 160 by 128 picture, so the two images still share most of their content.
    const Case cases[] = {{0, 0}, {7, 0}, {0, -5}, {12, 9}, {-6, 4}};
    VornRGBAImage base = pattern(160, 128, 0, 0, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // Content moved right by dx and down by dy.
        VornImageOffset offset = VornVisionServices::translationalOffset(base, pattern(160, 128, c.dx, c.dy, 1));
        EXPECT_NEAR(offset.dx, c.dx, 0.5);
        EXPECT_NEAR(offset.dy, c.dy, 0.5);
    }
    EXPECT_THROW(VornVisionServices::translationalOffset(base, pattern(100, 100, 0, 0, 1)), VornVisionError);
}

TEST(VornVisionServices, FeaturePrintIsCloserToItselfThanToAnotherImage) {
    VornFeaturePrint a = VornVisionServices::featurePrint(pattern(120, 90, 0, 0, 1));
    VornFeaturePrint same = VornVisionServices::featurePrint(pattern(120, 90, 0, 0, 1));
    VornFeaturePrint other = VornVisionServices::featurePrint(textImage("HELLO 42", 120, 90, QPoint(5, 50)));
    // The prints come from two separate calls on equal images, so this also shows that the
    // computation is repeatable.
    EXPECT_FLOAT_EQ(a.distance(same), 0.0f);
    EXPECT_LT(a.distance(same), a.distance(other));
    try {
        // A default-made image is rejected by requireValid before OpenCV sees it.
        VornVisionServices::featurePrint({});
        ADD_FAILURE() << "no error";
    } catch (const VornVisionError& error) {
        EXPECT_EQ(error.domain(), "VornVisionServices");
        EXPECT_EQ(error.code(), 1);
        EXPECT_STREQ(error.what(), "Could not compute image feature print.");
    }
}

} // namespace
