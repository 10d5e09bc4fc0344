// Pages of the design system: tokens, palettes, type, symbols and the glass widgets.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornTypography.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

namespace G = VornGlassTokens;

// A colour sample: the colour over the page's ground in a rounded square with a subtle border.
class Swatch final : public QWidget {
public:
    explicit Swatch(QColor color, QSize size = {56, 36}) : m_color(std::move(color)) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        vornFillRounded(painter, rect(), 8, m_color);
        vornStrokeInside(painter, rect(), 8, G::borderSubtle());
    }

private:
    QColor m_color;
};

QWidget* column(QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return widget;
}

std::unique_ptr<QWidget> tokensPage(const VornGalleryContext& context) {
    const std::pair<const char*, QColor> tokens[] = {
        {"surface1", G::surface1()},         {"surface2", G::surface2()},       {"surface3", G::surface3()},
        {"borderSubtle", G::borderSubtle()}, {"borderStrong", G::borderStrong()}, {"textPrimary", G::textPrimary()},
        {"textSecondary", G::textSecondary()}, {"textMuted", G::textMuted()},   {"success", G::success()},
        {"warning", G::warning()},           {"danger", G::danger()},           {"accentViolet", G::accentViolet()},
        {"accentCyan", G::accentCyan()},
    };
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(VornGallery::heading(context.text("Glass tokens", "Cam belirteçleri")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    int index = 0;
    for (const auto& [name, color] : tokens) {
        QWidget* cell = column(page.get());
        cell->layout()->addWidget(new Swatch(color));
        cell->layout()->addWidget(VornGallery::note(QString::fromLatin1(name)));
        const double alpha = color.alphaF();
        cell->layout()->addWidget(VornGallery::note(
            alpha < 1 ? context.text("white", "beyaz") + QStringLiteral(" %1").arg(alpha, 0, 'f', 2)
                      : color.name(QColor::HexRgb).toUpper()));
        grid->addWidget(cell, index / 5, index % 5);
        ++index;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration tokens{"design.tokens", {640, 420}, tokensPage};

} // namespace
