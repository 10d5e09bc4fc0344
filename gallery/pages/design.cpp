// Pages of the design system: tokens, palettes, type, symbols and the glass widgets.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Design/VornAtmosphere.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornFlowLayout.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornToastBanner.h"
#include "VornKit/Design/VornTypography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

namespace {

namespace G = VornGlassTokens;

// A colour sample: the colour over the page's ground in a rounded square with a subtle border.
class Swatch final : public QWidget {
public:
    // The size is fixed so that layouts cannot stretch the sample. The palettes page passes
    // smaller sizes to fit several swatches into one table cell.
    explicit Swatch(QColor color, QSize size = {56, 36}) : m_color(std::move(color)) { setFixedSize(size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The fill comes first so that the border lies on top of it. Both calls need the same
        // radius, or the border would leave the edge of the fill at the corners.
        vornFillRounded(painter, rect(), 8, m_color);
        vornStrokeInside(painter, rect(), 8, G::borderSubtle());
    }

private:
    QColor m_color;
};

// Makes a cell whose parts stack closely. The margins are cleared because a layout set on a widget
// otherwise adds the style's own, which would widen the gaps of the surrounding grid. Callers
// reach the layout through layout() to add their widgets.
QWidget* column(QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return widget;
}

std::unique_ptr<QWidget> tokensPage(const VornGalleryContext& context) {
    // Each name is typed by hand beside its colour and is used only as a caption, so a renamed
    // token has to be changed in both places.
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
        // Opaque colours are captioned as upper-case hex, translucent ones as white with their
        // alpha to two places. The word white is fixed text, so the caption holds only for
        // translucent tokens that are white.
        cell->layout()->addWidget(VornGallery::note(
            alpha < 1 ? context.text("white", "beyaz") + QStringLiteral(" %1").arg(alpha, 0, 'f', 2)
                      : color.name(QColor::HexRgb).toUpper()));
        // Fills rows of five: index 7 goes to row 1, column 2. The thirteen tokens take two full
        // rows and three cells of a third.
        grid->addWidget(cell, index / 5, index % 5);
        ++index;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration tokens{"design.tokens", {640, 420}, tokensPage};

QLabel* plain(const QString& text, const QFont& font, const QColor& color) {
    return VornGallery::plainLabel(text, font, color);
}

// The length is passed along because a string_view need not end in a null character; reading from
// the bare pointer could run past the text.
QString raw(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A still picture of a theme's default atmosphere: the base gradient and the four lobes at rest.
class AtmospherePreview final : public QWidget {
public:
    // The palette alone is stored, and colours and lobes are looked up in each paint. The fixed
    // size sets the scale, as the positions in the drawing are fractions of width and height.
    explicit AtmospherePreview(VornProductPalette palette) : m_palette(palette) { setFixedSize(150, 58); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The clip has to be in place before anything is drawn. The base fills the whole rectangle
        // and the lobes may reach beyond it, so the clip is what gives the picture its round
        // corners.
        painter.setClipPath(vornContinuousRoundedRect(rect(), 10));
        const VornAtmospherePalette colours = atmospherePalette(m_palette);
        const VornBackgroundAtmosphere style = defaultAtmosphere(m_palette);
        const VornBaseCanvasSpec base = VornAtmosphereComposer::baseCanvas(style);
        const double w = width();
        const double h = height();
        // The start and end points are fractions of the canvas. At 150 by 58 pixels, a point at
        // 0.5, 1 would become 75, 58.
        QLinearGradient gradient(base.startPoint.x * w, base.startPoint.y * h, base.endPoint.x * w, base.endPoint.y * h);
        const auto hexes = base.colorHexes(colours);
        const auto stops = base.locations();
        // The base gradient is taken to have three stops, with colours and locations matched by
        // index. A change in the number of stops in the composer has to be followed here.
        for (std::size_t i = 0; i < 3; ++i) {
            gradient.setColorAt(stops[i], vornColor(hexes[i]));
        }
        painter.fillRect(rect(), gradient);
        for (const VornRegionalGlowLobe& lobe : VornAtmosphereComposer::lobes(style)) {
            const auto colors = VornRetinaGradientFactory::radialColors(
                VornAtmosphereComposer::roleHex(lobe.role, colours), lobe.peakOpacity);
            // Each lobe moves and scales the painter. Saving and restoring around it keeps one
            // lobe's transform from adding to the next and brings back the pen and brush as well.
            painter.save();
            // The translation must come before the scaling. In the other order the centre would
            // itself be multiplied by the lobe's radii and end up in the wrong place.
            painter.translate(lobe.center.x * w, lobe.center.y * h);
            // Turns the unit circle drawn below into the lobe's ellipse. With both radii at 0.5 on
            // a 150 by 58 picture it reaches 75 pixels sideways and 29 up and down, and the round
            // gradient is stretched along with it.
            painter.scale(lobe.radiusX * w, lobe.radiusY * h);
            QRadialGradient glow(0, 0, 1);
            for (std::size_t i = 0; i < colors.size(); ++i) {
                // Colours and locations are matched by index while the loop runs over the colours,
                // so there must be at least as many locations as colours.
                glow.setColorAt(VornRadialGradient::locations()[i], colors[i]);
            }
            // A pen would be scaled together with the shape: a line one unit wide would become as
            // wide as the lobe's radius.
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(QPointF(0, 0), 1, 1);
            painter.restore();
        }
        // The clip is lifted before the border is drawn, so that it does not cut into the smooth
        // edge of the line.
        painter.setClipping(false);
        vornStrokeInside(painter, rect(), 10, G::borderSubtle());
    }

private:
    VornProductPalette m_palette;
};

// The ground stops of a theme, top-left to bottom-right, as the window ground draws them.
class GroundStrip final : public QWidget {
public:
    // The stops are looked up once, here, and kept. Painting then needs only the stored colours
    // and not the palette.
    explicit GroundStrip(VornProductPalette palette) : m_stops(groundStops(palette)) { setFixedSize(110, 36); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The line runs from corner to corner of the widget, so on this wide strip the colours
        // change along its diagonal and not at 45 degrees.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, m_stops.topLeft);
        gradient.setColorAt(0.5, m_stops.middle);
        gradient.setColorAt(1, m_stops.bottomRight);
        // Without a pen the path is only filled, and the subtle stroke below is its one outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawPath(vornContinuousRoundedRect(rect(), 8));
        vornStrokeInside(painter, rect(), 8, G::borderSubtle());
    }

private:
    VornGroundStops m_stops;
};

std::unique_ptr<QWidget> palettesPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(VornGallery::heading(context.text("Product palettes", "Ürün paletleri")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    const QString headers[] = {context.text("Theme", "Tema"), context.text("Ground", "Zemin"),
                               context.text("Accent", "Vurgu"), context.text("Atmosphere", "Atmosfer"),
                               context.text("Default atmosphere", "Varsayılan atmosfer")};
    // Row 0 holds the captions, so the palettes start at row 1. The number of headers is written
    // out in the loop, and the columns used below have to keep the same order.
    for (int column = 0; column < 5; ++column) {
        grid->addWidget(VornGallery::note(headers[column]), 0, column);
    }
    int row = 1;
    // Rows come from the list of all palettes, so a palette added to that list gets a row here
    // without further work. The page height is fixed in the registration and may then need to
    // grow.
    for (const VornProductPalette palette : allCases<VornProductPalette>()) {
        grid->addWidget(plain(raw(rawValue(palette)), vornFont(VornTextStyle::callout, QFont::Medium), G::textPrimary()),
                        row, 0);
        grid->addWidget(new GroundStrip(palette), row, 1);
        grid->addWidget(new Swatch(accentColor(palette), {36, 36}), row, 2);
        auto* atmosphere = new QHBoxLayout;
        atmosphere->setSpacing(4);
        const VornAtmospherePalette colours = atmospherePalette(palette);
        // The five colours stand in a fixed order from abyss to ambientLift. At 22 pixels each
        // with gaps of 4 they take 126 pixels, which sets the least width of this column.
        for (const QColor& colour : {colours.abyss(), colours.shadow(), colours.primaryBloom(),
                                     colours.secondaryBloom(), colours.ambientLift()}) {
            atmosphere->addWidget(new Swatch(colour, {22, 36}));
        }
        grid->addLayout(atmosphere, row, 3);
        auto* preview = new QHBoxLayout;
        preview->setSpacing(10);
        preview->addWidget(new AtmospherePreview(palette));
        // The preview carries the raw value of its atmosphere, so the name comes from the same
        // lookup that AtmospherePreview uses for its drawing.
        preview->addWidget(plain(raw(rawValue(defaultAtmosphere(palette))), vornFont(VornTextStyle::caption),
                                 G::textSecondary()));
        grid->addLayout(preview, row, 4);
        ++row;
    }
    // Gives spare width to the last column, so the swatch columns stay close together when the
    // page is widened.
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration palettes{"design.palettes", {760, 700}, palettesPage};

std::unique_ptr<QWidget> typePage(const VornGalleryContext& context) {
    const std::pair<const char*, VornTextStyle> styles[] = {
        {"largeTitle", VornTextStyle::largeTitle}, {"title", VornTextStyle::title},
        {"title2", VornTextStyle::title2},         {"title3", VornTextStyle::title3},
        {"headline", VornTextStyle::headline},     {"body", VornTextStyle::body},
        {"callout", VornTextStyle::callout},       {"subheadline", VornTextStyle::subheadline},
        {"footnote", VornTextStyle::footnote},     {"caption", VornTextStyle::caption},
        {"caption2", VornTextStyle::caption2},
    };
    // Each language has its own pangram. The Turkish one brings in letters such as ğ, ş, ı and ç,
    // which shows whether the font covers them at every size.
    const QString sample = context.text("Sphinx of black quartz, judge my vow",
                                        "Pijamalı hasta yağız şoföre çabucak güvendi");
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(VornGallery::heading(context.text("Text styles", "Metin stilleri")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const auto& [name, style] : styles) {
        // The pixel size is asked from the style and not typed in, so the caption follows any
        // change to the type scale.
        grid->addWidget(VornGallery::note(QStringLiteral("%1 · %2 px").arg(QString::fromLatin1(name)).arg(vornPixelSize(style))),
                        row, 0, Qt::AlignVCenter);
        grid->addWidget(plain(sample, vornFont(style), G::textPrimary()), row, 1, Qt::AlignVCenter);
        ++row;
    }
    // These fonts are set by size and weight and not by a named style. Their captions are plain
    // text, so a changed size has to be entered in both languages too.
    const std::pair<QString, QFont> extras[] = {
        {context.text("semibold 13", "yarı kalın 13"), vornFont(13, vornSemibold)},
        {context.text("medium 12.5", "orta 12.5"), vornFont(12.5, QFont::Medium)},
        {context.text("monospaced 11", "eş aralıklı 11"), vornFont(11, QFont::Normal, true)},
    };
    // The row counter runs on from the loop above, which puts these lines below the named styles
    // in the same grid.
    for (const auto& [name, font] : extras) {
        grid->addWidget(VornGallery::note(name), row, 0, Qt::AlignVCenter);
        // Digits are added so that the monospaced font can be compared with the other two on
        // figures as well as letters.
        grid->addWidget(plain(sample + QStringLiteral(" 0123456789"), font, G::textSecondary()), row, 1, Qt::AlignVCenter);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

const VornGalleryRegistration type{"design.type", {820, 560}, typePage};

// The page, the tint test and the registration all use this one constant. It must stay a name that
// VornSymbols::names() does not contain, or the page would no longer show an unknown symbol.
constexpr const char* unknownSymbol = "no.such.symbol";

// One symbol name at 12, 16 and 24 px in the primary text colour and the accent.
class SymbolSample final : public QWidget {
public:
    SymbolSample(std::string name, QColor accent) : m_name(std::move(name)), m_accent(std::move(accent)) {
        setFixedSize(124, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        double x = 0;
        for (const QColor& tint : {G::textPrimary(), m_accent}) {
            for (const double side : {12.0, 16.0, 24.0}) {
                // Centres each size in the row's height of 30, so the 12 pixel symbol starts at y
                // 9 and the 24 pixel one at y 3. Within the first tint the left edges are 0, 16
                // and 36: each step is the size just drawn plus a gap of 4.
                VornSymbols::paint(painter, QRectF(x, (height() - side) / 2, side, side), m_name, tint);
                x += side + 4;
            }
            x += 4;
        }
    }

private:
    std::string m_name;
    QColor m_accent;
};

std::unique_ptr<QWidget> symbolsPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(VornGallery::heading(context.text("Symbols", "Semboller")));
    layout->addWidget(VornGallery::note(context.text("12, 16 and 24 px in two tints; the last name is unknown",
                                                     "12, 16 ve 24 px, iki renkte; son ad bilinmiyor")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    // Works on its own list, so adding the unknown name does not touch the known ones. Coming
    // last, it lands at the end of the final column in use.
    std::vector<std::string> names = VornSymbols::names();
    names.emplace_back(unknownSymbol);
    // Rounds up to spread the names over three columns: 10 names give 12 / 3 = 4 rows. The added
    // name means the list cannot be empty, so rows is at least 1 and the divisions below are
    // defined.
    const int rows = static_cast<int>((names.size() + 2) / 3);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int row = static_cast<int>(i) % rows;
        // Fills downwards first. With 4 rows, index 5 goes to row 1 of the second group. The
        // division is done before the doubling, and each group takes two grid columns, the symbol
        // and its name, so that group starts at column 2.
        const int column = static_cast<int>(i) / rows * 2;
        grid->addWidget(new SymbolSample(names[i], accentColor(context.palette)), row, column);
        grid->addWidget(plain(QString::fromStdString(names[i]), vornFont(VornTextStyle::caption2),
                              names[i] == unknownSymbol ? G::warning() : G::textSecondary()),
                        row, column + 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// The unknown name is handed over with the registration, through the same constant that the page
// uses, so the two cannot drift apart.
const VornGalleryRegistration symbols{"design.symbols", {1000, 480}, symbolsPage, {unknownSymbol}};

// Chips that wrap in a VornFlowLayout; a fixed width shows one wrapping state, none follows the window.
QWidget* flowSample(const VornGalleryContext& context, int width) {
    // The holder has no parent yet; the layout that the caller adds it to takes it over.
    auto* holder = new QWidget;
    auto* flow = new VornFlowLayout(8, 6, holder);
    const std::pair<const char*, const char*> chips[] = {
        {"Boards", "Panolar"}, {"Mermaid", "Mermaid"}, {"Templates", "Şablonlar"},
        {"Export", "Dışa aktar"}, {"Doctor", "Doktor"}, {"Layout", "Yerleşim"}, {"Canvas", "Tuval"},
    };
    // Only the first chip starts active. The flag is cleared at the end of the first pass, so the
    // rest begin switched off.
    bool active = true;
    for (const auto& [en, tr] : chips) {
        auto* chip = new VornGlassButton(context.text(en, tr));
        chip->setActive(active);
        // Has to come before setChecked, which has no effect on a button that cannot be checked.
        chip->setCheckable(true);
        chip->setChecked(active);
        // Connected after the first state is set, which is why setActive is also called by hand
        // above. From then on each click keeps the active look in step with the checked state.
        QObject::connect(chip, &QAbstractButton::toggled, chip, &VornGlassButton::setActive);
        active = false;
        flow->addWidget(chip);
    }
    // A width of 0 means no fixed size. For other widths the height is asked only now, with all
    // chips added, since it depends on how many lines they wrap into.
    if (width > 0) {
        // A box layout asks for the height at its own width, not at this fixed one.
        holder->setFixedSize(width, flow->heightForWidth(width));
    }
    return holder;
}

std::unique_ptr<QWidget> widgetsPage(const VornGalleryContext& context) {
    auto page = std::make_unique<QWidget>();
    auto* columns = new QHBoxLayout(page.get());
    columns->setContentsMargins(24, 20, 24, 20);
    columns->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    // The padding of 16 and the radius of 14 are also spelled out in the card's text below, in
    // both languages, and have to be changed together with it.
    auto* card = new VornGlassCard(16, 14);
    card->contentLayout()->setSpacing(8);
    card->contentLayout()->addWidget(
        plain(context.text("Glass card", "Cam kart"), vornFont(VornTextStyle::headline), G::textPrimary()));
    card->contentLayout()->addWidget(plain(context.text("Padding 16, corner radius 14, surface1 with a subtle border.",
                                                        "Dolgu 16, köşe yarıçapı 14, ince kenarlı surface1."),
                                           vornFont(VornTextStyle::callout), G::textSecondary()));
    left->addWidget(card);

    left->addWidget(VornGallery::heading(context.text("Glass buttons", "Cam düğmeler")));
    auto* glassRow = new QHBoxLayout;
    glassRow->setSpacing(8);
    auto* normal = new VornGlassButton(context.text("Refresh", "Yenile"));
    normal->setSymbolName("arrow.clockwise");
    auto* activeButton = new VornGlassButton(context.text("Active", "Etkin"));
    activeButton->setActive(true);
    auto* pressed = new VornGlassButton(context.text("Pressed", "Basılı"));
    // Holds the button in its pressed look without a click, so a still picture can show it. No
    // clicked signal comes from this.
    pressed->setDown(true);
    auto* disabled = new VornGlassButton(context.text("Disabled", "Devre dışı"));
    disabled->setEnabled(false);
    for (QWidget* button : std::initializer_list<QWidget*>{normal, activeButton, pressed, disabled}) {
        glassRow->addWidget(button);
    }
    glassRow->addStretch(1);
    left->addLayout(glassRow);

    left->addWidget(VornGallery::heading(context.text("Primary buttons", "Birincil düğmeler")));
    auto* primaryRow = new QHBoxLayout;
    primaryRow->setSpacing(8);
    auto* send = new VornPrimaryButton(context.text("Send", "Gönder"));
    auto* primaryPressed = new VornPrimaryButton(context.text("Pressed", "Basılı"));
    primaryPressed->setDown(true);
    auto* primaryDisabled = new VornPrimaryButton(context.text("Disabled", "Devre dışı"));
    primaryDisabled->setEnabled(false);
    for (QWidget* button : std::initializer_list<QWidget*>{send, primaryPressed, primaryDisabled}) {
        primaryRow->addWidget(button);
    }
    primaryRow->addStretch(1);
    left->addLayout(primaryRow);

    left->addWidget(VornGallery::heading(context.text("Input fields", "Giriş alanları")));
    auto* empty = new QLineEdit;
    empty->setPlaceholderText(context.text("Search boards", "Panolarda ara"));
    // Styles the line edit in place. Both fields get the same numbers, so the empty and the filled
    // one differ only in their content.
    vornGlassInputField(*empty, 8, 10, 7);
    auto* filled = new QLineEdit(context.text("Quarterly roadmap", "Çeyreklik yol haritası"));
    vornGlassInputField(*filled, 8, 10, 7);
    left->addWidget(empty);
    left->addWidget(filled);

    left->addWidget(VornGallery::heading(context.text("Toasts", "Bildirimler")));
    // The leading alignment keeps the banner at its own width, where the column would otherwise
    // stretch it. The flag at the end is false for the success message and true for the failure
    // below.
    left->addWidget(new VornToastBanner(context.text("Board saved", "Pano kaydedildi"), false), 0, Qt::AlignLeading);
    left->addWidget(new VornToastBanner(context.text("Export failed: disk full", "Dışa aktarma başarısız: disk dolu"), true),
                    0, Qt::AlignLeading);
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(VornGallery::heading(context.text("Flow layout", "Akış düzeni")));
    // The same chips are shown at three widths, so the narrower samples need more lines than the
    // wider ones. Each is aligned to the leading edge at its fixed size.
    for (const int width : {160, 260, 400}) {
        right->addWidget(VornGallery::note(context.text("width", "genişlik") + QStringLiteral(" %1").arg(width)));
        right->addWidget(flowSample(context, width), 0, Qt::AlignLeading);
    }
    right->addWidget(VornGallery::note(context.text("follows the window", "pencereyi izler")));
    // With width 0 and no alignment the sample takes the full width of the column, so its chips
    // wrap anew when the window is resized.
    right->addWidget(flowSample(context, 0));
    right->addStretch(1);
    // Both columns have a stretch of 1 and so share the spare width equally; a wider window gives
    // the last flow sample more room as well.
    columns->addLayout(right, 1);
    return page;
}

const VornGalleryRegistration widgets{"design.widgets", {940, 640}, widgetsPage};

} // namespace
