/*
 * Renders a 100-pixel emblem over a black host with a red foreground and samples two pixels, one
 * on the drawn shape and one in its hole. The first tells whether the foreground colour was used,
 * the second whether the emblem leaves its ground visible.
 */
#include "VornKit/Design/VornAppEmblem.h"

#include "VornKit/Design/TestSupport/VornTestApplication.h"
#include "VornKit/Design/VornWidgetSnapshot.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>

namespace {

// The television's cabinet edge and its punched-out screen, in pixels of a 100-pixel emblem.
constexpr QPoint kCabinet(7, 50);
constexpr QPoint kScreen(20, 35);

QImage emblemOverBlack(bool asTemplate, const QColor& foreground) {
    // Comes before the first QWidget, which Qt refuses to build without an application.
    vornTestApplication();
    QWidget host;
    QPalette ground = host.palette();
    ground.setColor(QPalette::Window, Qt::black);
    host.setPalette(ground);
    host.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* emblem = new VornAppEmblem(VornAppIdentity::typesetcove, 100, asTemplate);
    // Only the emblem's foreground role changes; the host keeps its black Window colour, which is
    // what the hole must show.
    QPalette palette = emblem->palette();
    palette.setColor(emblem->foregroundRole(), foreground);
    emblem->setPalette(palette);
    layout->addWidget(emblem);
    return vornSnapshot(host, {100, 100});
}

TEST(VornAppEmblem, TemplatesTakeTheForegroundAndOriginalsStayWhite) {
    struct Case {
        const char* name;
        bool asTemplate;
        QRgb cabinet;
    };
    // With a tolerance of 3, a channel expected at 250 passes from 247 to 253, so a full 255
    // fails.
    const Case cases[] = {
        {"original", false, qRgb(250, 250, 250)},
        {"template", true, qRgb(250, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage shot = emblemOverBlack(c.asTemplate, Qt::red);
        ASSERT_EQ(shot.size(), QSize(100, 100));
        const QRgb cabinet = shot.pixel(kCabinet);
        EXPECT_NEAR(qRed(cabinet), qRed(c.cabinet), 3);
        EXPECT_NEAR(qGreen(cabinet), qGreen(c.cabinet), 3);
        EXPECT_NEAR(qBlue(cabinet), qBlue(c.cabinet), 3);
        // The mask drops the alpha byte, leaving only red, green and blue to compare with black.
        EXPECT_EQ(shot.pixel(kScreen) & 0xFFFFFF, 0u); // the ground shows through the hole
    }
}

} // namespace
