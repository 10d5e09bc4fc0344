/*
 * Checks the bitmap side of the emblems: how a request becomes a pixel size and cache key, when
 * requests share an image, and which pixels come out opaque or punched through. The cached path
 * takes points and a scale and clamps them, while the bitmap and PNG paths take pixels directly.
 * The cache outlives a single test, so the sharing tests compare images with each other and do not
 * assume that the cache starts empty.
 */
#include "VornKit/Design/VornEmblemRenderer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using A = VornAppIdentity;

TEST(VornEmblemRenderer, ImageSizesFollowPointsAndClampedScale) {
    struct Case {
        const char* name;
        double points, scale;
        double expectedPoints;
        int expectedPixels;
    };
    // Points are raised to 10 first, then multiplied by the scale held within 1 to 3, rounded, and
    // kept between 16 and the maximum. So 6 at scale 1 becomes 10 points and 10 pixels, raised to
    // 16, while the reported point size stays 10.
    const Case cases[] = {
        {"points below 10 are raised", 4, 2, 10, 20},
        {"pixels below 16 are raised", 6, 1, 10, 16},
        {"halves round away from zero", 20.25, 2, 20.25, 41},
        {"scale below 1 acts as 1", 20, 0.5, 20, 20},
        {"scale above 3 acts as 3", 20, 5, 20, 60},
        {"a huge size is capped", 1e6, 2, 1e6, VornEmblemRenderer::maximumPixelSize},
        // Same pixel count as the first case, so the same cached bitmap, but its own point size.
        {"a shared bitmap keeps the asked point size", 20, 1, 20, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VornEmblemImage made = VornEmblemRenderer::image(A::slatehaven, c.points, c.scale, false);
        EXPECT_EQ(made.image.width(), c.expectedPixels);
        EXPECT_EQ(made.image.height(), c.expectedPixels);
        EXPECT_DOUBLE_EQ(made.pointSize, c.expectedPoints);
        EXPECT_EQ(made.image.format(), QImage::Format_ARGB32_Premultiplied);
    }
    // The key holds the pixel size, not points and scale: 4 at 2 and 20 at 1 both end in 20 pixels
    // and so share an entry for the same app and kind.
    EXPECT_EQ(VornEmblemRenderer::imageKey(A::slatehaven, 20.25, 2, false),
              QStringLiteral("slatehaven_41_glass"));
    EXPECT_EQ(VornEmblemRenderer::imageKey(A::offloadtide, 4, 2, true), QStringLiteral("offloadtide_20_tpl"));
}

TEST(VornEmblemRenderer, RepeatedRequestsShareOneCachedImage) {
    const VornEmblemImage first = VornEmblemRenderer::image(A::tasktide, 33, 2, false);
    const VornEmblemImage again = VornEmblemRenderer::image(A::tasktide, 33, 2, false);
    // Copies of a QImage keep the same cacheKey while they share data, so equal keys show that the
    // second request was not drawn again.
    EXPECT_EQ(first.image.cacheKey(), again.image.cacheKey());

    const VornEmblemImage templ = VornEmblemRenderer::image(A::tasktide, 33, 2, true);
    // Template and plain images have separate cache entries, as their key suffixes differ, even
    // though the pixels are equal.
    EXPECT_NE(templ.image.cacheKey(), first.image.cacheKey());
    EXPECT_TRUE(templ.isTemplate);
    EXPECT_FALSE(first.isTemplate);
    // Both are the same white-glass picture; only the flag differs.
    EXPECT_EQ(templ.image, first.image);
}

TEST(VornEmblemRenderer, ThreadsAtOnceGetEqualPictures) {
    constexpr int kThreads = 8;
    const A apps[] = {A::formwarden, A::typesetcove, A::hotkeyforge};
    // Sized before the threads start, so each thread fills only its own inner vector and the outer
    // one never moves.
    std::vector<std::vector<VornEmblemImage>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            for (A app : apps) {
                results[t].push_back(VornEmblemRenderer::image(app, 47, 2, false));
            }
        });
    }
    // All results are read after the joins; a std::thread destroyed while still joinable would
    // also end the process.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < std::size(apps); ++i) {
        SCOPED_TRACE(i);
        // 47 points at scale 2 make 94 pixels, drawn here directly as the reference for the cached
        // pictures.
        const QImage expected = VornEmblemRenderer::bitmap(apps[i], 94);
        for (const auto& result : results) {
            EXPECT_EQ(result[i].image, expected);
            // Equal pixels are not enough: every thread must hold the same shared image, even when
            // several asked for it before it was cached.
            EXPECT_EQ(result[i].image.cacheKey(), results[0][i].image.cacheKey());
        }
    }
}

TEST(VornEmblemRenderer, PngOfTheTelevisionHasItsScreenPunchedOut) {
    const std::optional<QByteArray> png = VornEmblemRenderer::pngData(A::typesetcove, 100);
    ASSERT_TRUE(png.has_value());
    const QImage decoded = QImage::fromData(*png, "PNG");
    ASSERT_EQ(decoded.size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);         // outside the emblem
    EXPECT_NEAR(qAlpha(decoded.pixel(7, 50)), 250, 1); // the cabinet at 0.98
    EXPECT_EQ(qAlpha(decoded.pixel(20, 35)), 0);       // the screen is a hole
}

// Unlike image(), which clamps, pngData() returns an empty optional for zero, negative or too
// large sizes.
TEST(VornEmblemRenderer, PngRefusesSizesOutsideTheRange) {
    for (int size : {0, -5, VornEmblemRenderer::maximumPixelSize + 1}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(VornEmblemRenderer::pngData(A::slatehaven, size).has_value());
    }
    // Exactly the size asked for, with no lower bound.
    const auto small = VornEmblemRenderer::pngData(A::slatehaven, 4);
    // 4 is below the 16-pixel floor of image(), which does not apply to PNG data.
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(QImage::fromData(*small, "PNG").size(), QSize(4, 4));
}

TEST(VornEmblemRenderer, WhiteGlassHolesShowTheGroundThrough) {
    struct Case {
        const char* name;
        A app;
        QPointF emblemPoint;
        int alpha;
    };
    const Case cases[] = {
        {"handset screen", A::screenwarden, {34, 62}, 0},
        {"monitor screen", A::sensorglen, {30, 56}, 0},
        {"monitor screen beside a handset", A::offloadtide, {27, 50}, 0},
        {"lens ring of the front screen", A::batterymoss, {45, 44.5}, 0},
        {"television screen", A::typesetcove, {30, 40}, 0},
        {"aperture ring", A::tonecraft, {50, 41.5}, 0},
        {"first peak removes all", A::pixelmoor, {40, 63}, 0},
        // 0.54 raised by 15 % removes 62.1 % of the picture's 0.98.
        {"second peak removes 62.1 %", A::pixelmoor, {62, 65}, 95},
    };
    const int n = 200;
    // The table holds emblem coordinates, so they stay valid if n changes.
    const QTransform toPixels = VornEmblemRenderer::emblemTransform(n);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = VornEmblemRenderer::bitmap(c.app, n);
        const QPointF pixel = toPixels.map(c.emblemPoint);
        // For the second peak, 0.54 * 1.15 = 0.621 is removed, leaving 0.98 * 0.379 = 0.371, or
        // about 95 of 255. The casts pick the pixel that contains the mapped point.
        EXPECT_NEAR(qAlpha(picture.pixel(static_cast<int>(pixel.x()), static_cast<int>(pixel.y()))), c.alpha,
                    2);
    }
}

} // namespace
