/*
 * Pins exact results of the export helpers: number and text formatting, base64, option clamping,
 * error texts, page bounds and freehand paths. Each test calls the helpers directly with literal
 * input and shares no state with the others, so they can run in any order. Table-driven tests loop
 * over cases and put the current one in a scoped trace, so a failure names its input. Expected
 * strings are compared character by character, so a change in formatting fails here even when the
 * drawing would look alike.
 */
#include "canvas-core/Export/CanvasExportEngine.h"
#include "canvas-core/Export/CanvasExportError.h"
#include "canvas-core/Export/CanvasExportOptions.h"
#include "canvas-core/Export/CanvasExportText.h"
#include "canvas-core/Export/CanvasSVGFormat.h"
#include "canvas-core/Export/CanvasShapePaths.h"
#include "canvas-core/Export/tests/CanvasExportTestBoards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A value less than 0.01 from a whole number prints as that whole: 2.995 is 0.005 from 3 and gives
// "3", while 0.01 itself keeps its decimals. Whole results carry no minus sign for zero, and 1e20
// exceeds any 64-bit integer, so the text cannot come from an integer cast. 0.125 is an exact
// binary tie and goes to the even digit, "0.12".
TEST(CanvasSVGFormat, NumbersAreWholeWithinAHundredthElseTwoDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {12, "12"},         {12.004, "12"},    {2.995, "3"},
        {99.999, "100"},    {0.01, "0.01"},    {1.004, "1"},
        {0.5, "0.50"},      {-0.5, "-0.50"},   {-0.004, "0"},
        {-0.0, "0"},        {30.4, "30.40"},   {47.9, "47.90"},
        {190.44, "190.44"}, {-12.5, "-12.50"}, {1e20, "100000000000000000000"},
        {2.5, "2.50"},      {-3, "-3"},        {0.125, "0.12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CanvasSVGFormat::number(c.value), c.text);
    }
}

TEST(CanvasSVGFormat, EscapingReplacesMarkupCharactersAndDropsWhatXMLCannotHold) {
    EXPECT_EQ(CanvasSVGFormat::escaped("A & B <C>"), "A &amp; B &lt;C&gt;");
    EXPECT_EQ(CanvasSVGFormat::escaped("say \"hi\" 'now'"), "say &quot;hi&quot; &apos;now&apos;");
    // Existing entities are not recognised, so escaping is not idempotent: it must be applied once
    // per text.
    EXPECT_EQ(CanvasSVGFormat::escaped("&amp;"), "&amp;amp;");
    EXPECT_EQ(CanvasSVGFormat::escaped("line\nbreak\ttab\r"), "line\nbreak\ttab\r");
    // The literals are split because a hex escape takes every hex digit after it: "\x01b" would be
    // one character. The NUL is appended as a char, since a plain literal would end there when
    // converted to a string.
    EXPECT_EQ(CanvasSVGFormat::escaped("a\x01"s
                                       "b\x0B\x0C\x1F"s
                                       "c"s +
                                       '\0' + "d"),
              "abcd");
    EXPECT_EQ(CanvasSVGFormat::escaped("Çerçeve ✓ 👍"), "Çerçeve ✓ 👍");
    // U+FFFE and U+FFFF are valid UTF-8 but not XML characters, so they vanish; U+FFFD is allowed
    // and stays.
    EXPECT_EQ(CanvasSVGFormat::escaped("a\uFFFEb\uFFFFc\uFFFD"), "abc\uFFFD");
    // Malformed bytes are replaced, not dropped: 0xFF can never occur in UTF-8, and both 0xC3
    // bytes lack their continuation byte, the last one because the text ends.
    EXPECT_EQ(CanvasSVGFormat::escaped("bad \xff\xC3 end \xC3"), "bad \uFFFD\uFFFD end \uFFFD");
}

TEST(CanvasSVGFormat, Base64RoundTripsAndTheDecoderIsStrict) {
    // Lengths 0 to 6 cover each remainder modulo 3, hence no, one and two padding signs. The s
    // suffix keeps the NUL inside the last sample.
    for (const std::string& bytes :
         {""s, "f"s, "fo"s, "foo"s, "foob"s, "fooba"s, "foobar"s, "\xff\x00\x80"s}) {
        SCOPED_TRACE(bytes);
        const std::string text = CanvasSVGFormat::base64Encode(bytes);
        EXPECT_EQ(CanvasSVGFormat::base64Decode(text), bytes);
    }
    EXPECT_EQ(CanvasSVGFormat::base64Encode("foobar"), "Zm9vYmFy");
    EXPECT_EQ(CanvasSVGFormat::base64Encode("fo"), "Zm8=");
    // The bits 11111011 11111111 split into 62, 63 and 60, which reaches both non-alphanumeric
    // signs of the standard alphabet.
    EXPECT_EQ(CanvasSVGFormat::base64Encode("\xfb\xff"s), "+/8=");
    // In turn: line break, space, length not a multiple of four, padding before data, too much
    // padding twice, a URL-safe sign, and data after the padding.
    for (const char* bad :
         {"Zm9v\nYmFy", "Zm9v YmFy", "Zm9", "Zm=v", "Z===", "====", "Zm9v-mFy", "Zm8=Zm8="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(CanvasSVGFormat::base64Decode(bad).has_value());
    }
}

TEST(CanvasSVGFormat, Base64InPiecesIsTheWholeEncoding) {
    // Cuts that are not at a multiple of three force the encoder to carry leftover bytes from one
    // add to the next.
    const std::string bytes = "\xfb\xff\x00 scene {\"nodes\":[]} \x80\x81"s;
    // Every way of cutting the bytes in three pieces, empty pieces included.
    for (std::size_t first = 0; first <= bytes.size(); ++first) {
        for (std::size_t second = first; second <= bytes.size(); ++second) {
            std::string out = "<m>";
            CanvasSVGFormat::Base64Appender encoder(out);
            encoder.add(std::string_view(bytes).substr(0, first));
            encoder.add(std::string_view(bytes).substr(first, second - first));
            encoder.add(std::string_view(bytes).substr(second));
            // Padding can only be written once no more bytes can follow, so the output is complete
            // only after this call.
            encoder.finish();
            EXPECT_EQ(out, "<m>" + CanvasSVGFormat::base64Encode(bytes)) << first << ", " << second;
        }
    }
}

// Blanks go from the ends only. Counting is by what a reader sees as one character: CR LF is one,
// a letter with its combining accent is one, and a thumb with skin tone plus a two-symbol flag
// make two.
TEST(CanvasExportText, TrimsUnicodeBlanksAndCountsGraphemeClusters) {
    EXPECT_EQ(CanvasExportText::trimmed("  A \n"), "A");
    EXPECT_EQ(CanvasExportText::trimmed("\u00A0\u3000Yes\u2028"), "Yes");
    EXPECT_EQ(CanvasExportText::trimmed(" \t\r\n "), "");
    EXPECT_EQ(CanvasExportText::trimmed("a b"), "a b");
    EXPECT_EQ(CanvasExportText::characterCount("Group"), 5U);
    EXPECT_EQ(CanvasExportText::characterCount("a\r\nb"), 3U);
    EXPECT_EQ(CanvasExportText::characterCount("Çerçeve"), 7U);
    EXPECT_EQ(CanvasExportText::characterCount("e\u0301"), 1U);
    EXPECT_EQ(CanvasExportText::characterCount("👍🏽🇹🇷"), 2U);
    EXPECT_EQ(CanvasExportText::characterCount(""), 0U);
}

TEST(CanvasExportOptions, MakeClampsScaleAndPaddingAndKeepsTheFlags) {
    // Scale is held to 1 through 4 and padding to at least 8. NaN takes the lower bound, which an
    // ordinary clamp would not ensure because comparisons with NaN are false.
    const struct {
        double scale, padding, expectedScale, expectedPadding;
    } cases[] = {
        {0.5, 2, 1, 8},
        {9, 48, 4, 48},
        {2.5, 8, 2.5, 8},
        {std::nan(""), std::nan(""), 1, 8},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 4, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const CanvasExportOptions options = CanvasExportOptions::make(false, c.scale, c.padding, true);
        EXPECT_EQ(options.scale, c.expectedScale);
        EXPECT_EQ(options.padding, c.expectedPadding);
        EXPECT_FALSE(options.includeBackground);
        EXPECT_TRUE(options.embedSceneData);
    }
}

TEST(CanvasExportError, DescriptionsAreTheFixedEnglishTexts) {
    EXPECT_STREQ(CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed).what(),
                 "Failed to allocate bitmap image surface.");
    EXPECT_STREQ(CanvasExportError(CanvasExportErrorCode::pngEncodingFailed).what(),
                 "Failed to encode canvas image as PNG.");
    EXPECT_STREQ(CanvasExportError(CanvasExportErrorCode::pdfContextCreationFailed).what(),
                 "Failed to create vector PDF graphics context.");
    EXPECT_EQ(CanvasExportError(CanvasExportErrorCode::pngEncodingFailed),
              CanvasExportError(CanvasExportErrorCode::pngEncodingFailed));
    EXPECT_FALSE(CanvasExportError(CanvasExportErrorCode::pngEncodingFailed) ==
                 CanvasExportError(CanvasExportErrorCode::bitmapCreationFailed));
}

// Edges round outwards and the minimum size extends right and down: 10.4 - 48 = -37.6 gives left
// -38, and a height of 50 + 96 = 146 becomes 180. Content without any extent gets the default 800
// by 520 page, whatever the padding.
TEST(CanvasExportBounds, GrowsContentByThePaddingWithWholePointsAndAMinimumSize) {
    using ExportTest::node;
    const struct {
        const char* name;
        std::vector<CanvasRect> frames;
        double padding;
        CanvasRect expected;
    } cases[] = {
        {"no nodes", {}, 48, {0, 0, 800, 520}},
        {"no nodes ignores the padding", {}, 8, {0, 0, 800, 520}},
        {"a single point of no size", {{50, 50, 0, 0}}, 48, {0, 0, 800, 520}},
        {"small content keeps its left and top margin", {{10.4, 20.6, 100, 50}}, 48, {-38, -28, 240, 180}},
        {"a zero height still counts", {{0, 0, 300.2, 0}}, 48, {-48, -48, 397, 180}},
        {"the union of all frames", {{80, 80, 180, 76}, {80, 238, 180, 76}}, 48, {32, 32, 276, 330}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasBoard board = ExportTest::board("Bounds");
        std::uint8_t number = 1;
        for (const CanvasRect& frame : c.frames) {
            board.nodes.push_back(node(number++, CanvasNodeKind::rectangle, frame, "N"));
        }
        EXPECT_EQ(CanvasExportEngine::exportBounds(board, c.padding), c.expected);
    }
}

// Inner points become curve controls and each curve ends halfway to the next point: control (10,
// 0) ends at (10, 5), between it and (10, 10). The last point is reached by a line; with two
// points there is no curve at all.
TEST(CanvasShapePaths, FreehandSmoothingPassesThroughMidpointsOfInnerPoints) {
    const std::vector<CanvasPoint> points = {{0, 0}, {10, 0}, {10, 10}, {20, 10}};
    const std::vector<CanvasPathElement> path = CanvasShapePaths::smoothedFreehand(points);
    const std::vector<CanvasPathElement> expected = {
        {CanvasPathVerb::moveTo, {0, 0}, {}, {}},
        {CanvasPathVerb::quadTo, {10, 0}, {10, 5}, {}},
        {CanvasPathVerb::quadTo, {10, 10}, {15, 10}, {}},
        {CanvasPathVerb::lineTo, {20, 10}, {}, {}},
    };
    EXPECT_EQ(path, expected);
    EXPECT_TRUE(CanvasShapePaths::smoothedFreehand({}).empty());
    EXPECT_EQ(CanvasShapePaths::smoothedFreehand(std::vector<CanvasPoint>{{1, 2}}).size(), 1U);
    const std::vector<CanvasPoint> two = {{1, 2}, {3, 4}};
    EXPECT_EQ(CanvasShapePaths::smoothedFreehand(two).back(),
              (CanvasPathElement{CanvasPathVerb::lineTo, {3, 4}, {}, {}}));
}

TEST(CanvasShapePaths, ThinningDropsStepsEndingWithinTheDistanceAndKeepsBothEnds) {
    std::vector<CanvasPoint> points;
    for (int i = 0; i <= 40; ++i) {
        points.push_back({0.1 * i, 0}); // 0.1 apart: a step ends every 0.1
    }
    // The curves end at 0.15, 0.25 and so on to 3.95, then a line closes at 4. Thinning by 1
    // leaves ends near 1.05, 2.05 and 3.05 between the opening move and that line, five elements
    // in all.
    const std::vector<CanvasPathElement> path = CanvasShapePaths::smoothedFreehand(points);
    const std::vector<CanvasPathElement> thin = CanvasShapePaths::thinned(path, 1);
    EXPECT_EQ(thin.front(), path.front());
    EXPECT_EQ(thin.back(), path.back());
    ASSERT_GE(thin.size(), 4U);
    EXPECT_LE(thin.size(), 6U); // one step per unit of the 4-unit stroke, and the ends
    // Starts at the second curve, since the opening move has no curve end to measure from, and
    // stops before the closing line, which is kept however short its step.
    for (std::size_t i = 2; i + 1 < thin.size(); ++i) {
        EXPECT_GE(thin[i].p2.x - thin[i - 1].p2.x, 1 - 1e-9);
    }
    EXPECT_EQ(CanvasShapePaths::thinned(path, 0), path);
    EXPECT_EQ(CanvasShapePaths::thinned(path, 0.05), path);
}

} // namespace
