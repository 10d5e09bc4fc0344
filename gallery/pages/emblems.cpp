// Pages of the app emblems: every catalogue row in white glass and in the flat tone, and one
// emblem across its sizes, plain and as a tinted template.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornAppEmblem.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornEmblemRenderer.h"
#include "VornKit/Design/VornShapes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Rows are cast straight to VornAppIdentity, so the identities must run from 0 to 90 without a
// gap. Change this with the enum: a higher count would cast to values that name no app. 91 is 7 ×
// 13, so the last line of the sheet is full.
constexpr int kRows = 91;
constexpr int kColumns = 13;
// Kept a whole number, because widget sizes cast it to int while the emblem transform uses the
// double; a fraction would make the two differ.
constexpr double kSheetEmblem = 56;

const QColor kFlatPrimary(0x34, 0x42, 0xC2);
const QColor kFlatAccent(0xFF, 0xB8, 0x4D);

// The flat tone on a light tile, as the emblem shows on a light surface.
class FlatEmblemTile final : public QWidget {
public:
    explicit FlatEmblemTile(VornAppIdentity app) : m_app(app) {
        setFixedSize(static_cast<int>(kSheetEmblem), static_cast<int>(kSheetEmblem));
    }

protected:
    // The order matters: the ground is filled in widget pixels, and only then does the transform
    // switch the painter to the emblem's own coordinates. Set earlier, it would scale and move the
    // ground as well.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        vornFillRounded(painter, rect(), 12, vornColor(0xF4F6FA));
        painter.setTransform(VornEmblemRenderer::emblemTransform(kSheetEmblem));
        VornPainterEmblemCanvas canvas(painter);
        VornEmblemRenderer::drawFlatEmblem(m_app, canvas,
                                           VornEmblemTone::flatLight(kFlatPrimary, kFlatAccent));
    }

private:
    VornAppIdentity m_app;
};

// The number in front is the value of the identity, so a cell on the sheet can be traced back to
// its row.
QString rowLabel(int row) {
    return QStringLiteral("%1 %2").arg(row).arg(
        QString::fromLatin1(rawValue(static_cast<VornAppIdentity>(row))));
}

// Every row as a labelled cell, thirteen to a line.
template <typename MakeEmblem>
std::unique_ptr<QWidget> contactSheet(const QString& title, MakeEmblem makeEmblem) {
    // makeEmblem is a template parameter because the two sheets return pointers to different
    // widget classes. It must return a new widget without an owner; the cell's layout makes it a
    // child of the cell.
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(VornGallery::heading(title));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    for (int row = 0; row < kRows; ++row) {
        auto* cell = new QWidget;
        auto* cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(2);
        cellLayout->addWidget(makeEmblem(static_cast<VornAppIdentity>(row)), 0, Qt::AlignHCenter);
        QLabel* label = VornGallery::note(rowLabel(row));
        label->setAlignment(Qt::AlignHCenter);
        cellLayout->addWidget(label);
        grid->addWidget(cell, row / kColumns, row % kColumns);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

std::unique_ptr<QWidget> glassPage(const VornGalleryContext& context) {
    return contactSheet(
        context.text("Emblems in white glass", "Beyaz cam amblemler"), [](VornAppIdentity app) {
            auto* emblem = new VornAppEmblem(app, kSheetEmblem, false);
            // Same size as FlatEmblemTile, so an app sits in the same place on both sheets.
            emblem->setFixedSize(static_cast<int>(kSheetEmblem), static_cast<int>(kSheetEmblem));
            return emblem;
        });
}

std::unique_ptr<QWidget> flatPage(const VornGalleryContext& context) {
    return contactSheet(context.text("Emblems in the flat tone", "Düz tonda amblemler"),
                        [](VornAppIdentity app) { return new FlatEmblemTile(app); });
}

std::unique_ptr<QWidget> sizesPage(const VornGalleryContext& context) {
    constexpr double kSizes[] = {10, 16, 20, 24, 32, 48, 64, 96, 128};
    const VornAppIdentity studio = VornAppIdentity::slatehaven;
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    struct Line {
        QString title;
        VornAppIdentity app;
        bool asTemplate;
        QColor tint; // the foreground a template takes
    };
    // The first line's tint is an invalid colour. That does no harm, as the tint is read only for
    // templates.
    const Line lines[] = {
        {context.text("White glass", "Beyaz cam"), studio, false, {}},
        {context.text("Template in the theme's accent", "Temanın vurgu renginde şablon"), studio, true,
         accentColor(context.palette)},
        {context.text("Template in secondary text", "İkincil metin renginde şablon"),
         VornAppIdentity::formwarden, true, VornGlassTokens::textSecondary()},
    };
    for (const Line& line : lines) {
        layout->addWidget(VornGallery::heading(line.title));
        auto* strip = new QHBoxLayout;
        strip->setSpacing(16);
        for (double size : kSizes) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(2);
            auto* emblem = new VornAppEmblem(line.app, size, line.asTemplate);
            // All the sizes are whole numbers, so the cast loses nothing.
            emblem->setFixedSize(static_cast<int>(size), static_cast<int>(size));
            // Changes one role in a copy of the emblem's palette and sets it back, so the other
            // colours stay as they were.
            if (line.asTemplate) {
                QPalette palette = emblem->palette();
                palette.setColor(emblem->foregroundRole(), line.tint);
                emblem->setPalette(palette);
            }
            // The stretch above pushes emblem and note to the foot of the cell, so the 10 and the
            // 128 stand on one line.
            cell->addStretch(1);
            cell->addWidget(emblem, 0, Qt::AlignHCenter);
            QLabel* label = VornGallery::note(QString::number(size));
            label->setAlignment(Qt::AlignHCenter);
            cell->addWidget(label);
            strip->addLayout(cell);
        }
        strip->addStretch(1);
        layout->addLayout(strip);
    }
    layout->addStretch(1);
    return page;
}

// 1120 less two margins of 20 and twelve gaps of 4 leaves 1032, about 79 for each of the thirteen
// columns, which holds a 56 emblem and leaves a little more for its label.
const VornGalleryRegistration glass{"emblems.glass", {1120, 620}, glassPage};
const VornGalleryRegistration flat{"emblems.flat", {1120, 620}, flatPage};
// The nine sizes add up to 438. With eight gaps of 16 and two margins of 20 that makes 606, inside
// the width of 760.
const VornGalleryRegistration sizes{"emblems.sizes", {760, 600}, sizesPage};

} // namespace
