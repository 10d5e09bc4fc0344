/*
 * Judges a label by what it paints: the first test draws red text in a shown window, grabs it and
 * measures where the red pixels lie. The second reads the alignment flags back after two changes
 * of window direction. Both call vornTestApplication() first, since Qt needs an application before
 * a widget is made.
 */
#include "VornKit/Design/VornPlainLabel.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"

#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The middle of the label's red ink, as a fraction of its width.
double inkCentre(QLabel& label) {
    const QImage image = label.grab().toImage();
    // Inverted start values, so the first red pixel replaces both; right stays -1 when nothing was
    // drawn.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // White fails on green and black on red, so the background cannot count as ink.
            if (pixel.red() > 150 && pixel.green() < 90) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    // Dividing by the image's own width cancels the pixel ratio: ink from column 10 to 50 of 300
    // gives 30 / 300 = 0.1. The -1 for no ink lies outside the range of real results.
    return right < 0 ? -1 : (left + right) / 2.0 / image.width();
}

TEST(VornPlainLabelTest, LinesStartAtTheLeadingEdgeOfTheLayoutWhateverTheTextsDirection) {
    vornTestApplication();
    struct Case {
        const char* name;
        QString text;
        Qt::LayoutDirection direction;
        bool wrap;
        // When empty, setLogicalAlignment is not called and the label's default is under test.
        std::optional<Qt::Alignment> logical;
        bool onTheRight;
    };
    const Case cases[] = {
        {"English, left to right", "Thank you", Qt::LeftToRight, false, {}, false},
        {"English in a right-to-left window", "Thank you", Qt::RightToLeft, false, {}, true},
        {"wrapped English in a right-to-left window", "Thank you", Qt::RightToLeft, true, {}, true},
        {"Arabic in a left-to-right window", QString::fromUtf8("شكرا"), Qt::LeftToRight, false, {}, false},
        {"trailing in a right-to-left window", "Thank you", Qt::RightToLeft, false, Qt::AlignTrailing, false},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        VornPlainLabel* label = vornPlainLabel(c.text, QFont(), QColor(255, 0, 0), c.wrap);
        if (c.logical) label->setLogicalAlignment(*c.logical);
        // The layout hands the label to the window, which deletes it at the end of each case.
        layout->addWidget(label);
        window.resize(320, 60);
        // Set after the label is in place, as when the language changes at run time.
        window.setLayoutDirection(c.direction);
        window.show();
        const double centre = inkCentre(*label);
        ASSERT_GE(centre, 0) << c.name;
        EXPECT_EQ(centre > 0.5, c.onTheRight) << c.name << " at " << centre;
    }
}

TEST(VornPlainLabelTest, KeepsAnAlignmentItsOwnerSet) {
    vornTestApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    VornPlainLabel* label = vornPlainLabel("Hi", QFont(), QColor(255, 0, 0));
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    layout->addWidget(label);
    window.setLayoutDirection(Qt::RightToLeft);
    window.setLayoutDirection(Qt::LeftToRight);
    // The horizontal mask includes AlignAbsolute, so losing that flag fails too, while the
    // vertical bits are left out.
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

} // namespace
