/*
 * A floating bar of tool, layout, history, zoom and export buttons that drives the view model and
 * mirrors its state. The constructor builds the buttons and two empty menus, then subscribes
 * refresh to the model's changed signal. A click calls the model, and the new look comes back
 * through that signal, as refresh hands each button a complete Face to paint. Tooltips and menu
 * entries depend on the language alone and are rebuilt when it changes. The bar sizes itself to
 * its contents and can break into two centred rows through setWrapped.
 */
#include "Slatehaven/Studio/CanvasToolPaletteView.h"

#include "Slatehaven/Canvas/CanvasStatusPill.h"

#include "VornKit/Chrome/VornMenuTypes.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace G = VornGlassTokens;

namespace {

// The layout and singleRowWidth both use these numbers, so a change here keeps the measured width
// and the real one in step.
constexpr int barMarginX = 10;
constexpr int barMarginY = 7;
constexpr int itemGap = 4;

// A null char pointer must not be passed, since building a string_view from it reads the string to
// find its end. The nullable fields of ExportEntry are therefore tested before they get here.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Works on its own copy, so shared colours such as the accent keep their alpha.
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The key the menus bind, as Qt writes it ("Ctrl+Shift+Z").
QString keyHint(const char* key, unsigned modifiers) {
    // NativeText gives the platform's own notation, so the same binding reads as "Ctrl+Z" on
    // Windows and with the command symbol on macOS.
    return QKeySequence(vornKeyCombination(key, modifiers)).toString(QKeySequence::NativeText);
}

// 1 × 18 line with 4 px of room on each side.
class PaletteDivider final : public QWidget {
public:
    explicit PaletteDivider(QWidget* parent) : QWidget(parent) { setFixedSize(9, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(4, 0, 1, 18), G::borderSubtle());
    }
};

// One row of the export menu. A row whose en is null stands for a separator, and its other fields
// are not read. The action is a plain function pointer, which lets lambdas without captures sit in
// a constexpr table; they get the view model as an argument instead.
struct ExportEntry {
    const char* en;
    const char* tr; // null: the English words in every language
    const char* symbol;
    void (*action)(CanvasStudioViewModel&);
};

// The order here is the order in the menu. The true or false passed to the SVG and PNG exports
// chooses between the backdrop and a transparent background, so it has to agree with the title
// beside it.
constexpr ExportEntry exportEntries[] = {
    {"Export SVG (With Backdrop)", "SVG Dışa Aktar (Arka Planlı)", "doc.richtext",
     [](CanvasStudioViewModel& vm) { vm.exportSVGWithPanel(true); }},
    {"Export SVG (Transparent)", "SVG Dışa Aktar (Şeffaf)", "square.dashed",
     [](CanvasStudioViewModel& vm) { vm.exportSVGWithPanel(false); }},
    {nullptr, nullptr, nullptr, nullptr},
    {"Export PNG (1×)", nullptr, "photo", [](CanvasStudioViewModel& vm) { vm.exportPNGWithPanel(1, true); }},
    {"Export PNG (2× Retina)", nullptr, "photo.fill",
     [](CanvasStudioViewModel& vm) { vm.exportPNGWithPanel(2, true); }},
    {"Export PNG (3× Ultra HiDPI)", nullptr, "sparkles.rectangle.stack",
     [](CanvasStudioViewModel& vm) { vm.exportPNGWithPanel(3, true); }},
    {"Export PNG 2× (Transparent)", "PNG 2× (Şeffaf)", "checkerboard.rectangle",
     [](CanvasStudioViewModel& vm) { vm.exportPNGWithPanel(2, false); }},
    {nullptr, nullptr, nullptr, nullptr},
    {"Export Vector PDF", "Vektör PDF Dışa Aktar", "doc.fill",
     [](CanvasStudioViewModel& vm) { vm.exportPDFWithPanel(true); }},
    {nullptr, nullptr, nullptr, nullptr},
    {"Copy Mermaid Code", "Mermaid Kodunu Kopyala", "chevron.left.forwardslash.chevron.right",
     [](CanvasStudioViewModel& vm) { vm.copyMermaidToClipboard(); }},
    {"Save .slatehaven.json", ".slatehaven.json Kaydet", "square.and.arrow.down",
     [](CanvasStudioViewModel& vm) { vm.exportProjectJSONWithPanel(); }},
    {"Import .slatehaven.json…", ".slatehaven.json İçe Aktar…", "square.and.arrow.up",
     [](CanvasStudioViewModel& vm) { vm.importProjectJSONWithPanel(); }},
};

// The widget supplies the device pixel ratio, so the 16 px icon is rendered with enough pixels for
// its screen. The ratio is read when the menu is built.
QIcon menuIcon(std::string_view symbol, const QWidget* widget) {
    return QIcon(VornSymbols::pixmap(symbol, 16, G::textPrimary(), widget->devicePixelRatioF()));
}

} // namespace

// MARK: CanvasPaletteButton

CanvasPaletteButton::CanvasPaletteButton(QWidget* parent) : QToolButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
}

// refresh calls this for all buttons on each model change, so an equal face returns early and
// costs no repaint. A new size is requested when the text or font differs; a change of symbol size
// or padding alone repaints without a new layout. The comparison has to come before the move,
// which empties the argument.
void CanvasPaletteButton::setFace(Face face) {
    if (m_face == face) {
        return;
    }
    const bool resize = face.text != m_face.text || face.font != m_face.font;
    m_face = std::move(face);
    if (resize) {
        updateGeometry();
    }
    update();
}

// Buttons with a fixed width return that size unmeasured. Others are measured and rounded up:
// padding 10 on both sides, a symbol of 11.5, a gap of 4 and text 40 wide make 75.5, so 76. The
// minimum size still applies as a floor, and the badge is not counted.
QSize CanvasPaletteButton::sizeHint() const {
    if (minimumWidth() > 0 && minimumWidth() == maximumWidth()) {
        return minimumSize();
    }
    const QFontMetricsF metrics(m_face.font);
    double width = 2 * m_face.horizontalPadding + metrics.horizontalAdvance(m_face.text);
    if (!m_face.symbol.empty()) {
        width += m_face.symbolSize + (m_face.text.isEmpty() ? 0 : 4);
    }
    return {std::max(minimumWidth(), static_cast<int>(std::ceil(width))), std::max(minimumHeight(), 24)};
}

void CanvasPaletteButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    if (m_face.fill.alpha() > 0 || m_face.border.alpha() > 0) {
        QPainterPath shape;
        // The half-pixel inset lets the 1 px border fall on whole pixels instead of being smeared
        // or cut at the widget's edge.
        shape.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_face.radius, m_face.radius);
        painter.fillPath(shape, m_face.fill);
        if (m_face.border.alpha() > 0) {
            painter.setPen(QPen(m_face.border, 1));
            painter.drawPath(shape);
        }
    }
    const QFontMetricsF metrics(m_face.font);
    const double textWidth = m_face.text.isEmpty() ? 0 : metrics.horizontalAdvance(m_face.text);
    const double symbolWidth = m_face.symbol.empty() ? 0 : m_face.symbolSize;
    const double gap = (textWidth > 0 && symbolWidth > 0) ? 4 : 0;
    // Symbol, gap and text are centred as one block. In a button 76 wide, a symbol of 11.5, a gap
    // of 4 and text of 40 make 55.5, so the symbol starts at 10.25 and the text at 25.75. The gap
    // drops out when either part is missing, which leaves the other exactly centred.
    double x = bounds.center().x() - (symbolWidth + gap + textWidth) / 2;
    if (symbolWidth > 0) {
        const QRectF box(x, bounds.center().y() - symbolWidth / 2, symbolWidth, symbolWidth);
        VornSymbols::paint(painter, box, m_face.symbol, m_face.colour);
        x += symbolWidth + gap;
    }
    if (textWidth > 0) {
        painter.setFont(m_face.font);
        painter.setPen(m_face.colour);
        // The extra pixel of width keeps the last glyph from being clipped when its drawn width
        // rounds up past the measured one.
        painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_face.text);
    }
    if (!m_face.badge.isEmpty()) {
        painter.setFont(vornFont(7.5, QFont::Bold, true));
        painter.setPen(m_face.badgeColour);
        // The badge is set in the bottom right corner, 2 px in and 1 px up, and is drawn last so
        // it stays readable over the symbol.
        painter.drawText(bounds.adjusted(0, 0, -2, -1), Qt::AlignRight | Qt::AlignBottom, m_face.badge);
    }
}

// MARK: CanvasToolPaletteView

CanvasToolPaletteView::CanvasToolPaletteView(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_accent(std::move(accent)) {
    setObjectName(QStringLiteral("toolPalette"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_rows = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_rows->setContentsMargins(barMarginX, barMarginY, barMarginX, barMarginY);
    m_rows->setSpacing(itemGap);
    // The bar always takes the size its contents ask for, so a wider zoom label or a translated
    // Export text resizes it without further code.
    m_rows->setSizeConstraint(QLayout::SetFixedSize);
    m_toolRow = new QHBoxLayout;
    m_actionRow = new QHBoxLayout;
    for (QBoxLayout* part : {m_toolRow, m_actionRow}) {
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(itemGap);
    }

    // Makes a fixed-size button and wires its click to a view-model method. With a null action the
    // click stays unconnected, for buttons that open a menu or need an argument in their call.
    auto make = [this](QSize size, void (CanvasStudioViewModel::*action)()) {
        auto* button = new CanvasPaletteButton(this);
        button->setFixedSize(size);
        if (action != nullptr) {
            connect(button, &QToolButton::clicked, this, [this, action] { (m_viewModel.*action)(); });
        }
        return button;
    };

    // Buttons are appended in the order of the enum's case list, and toolButton later uses the
    // enum value as an index. The two agree as long as the cases are listed by value, starting at
    // 0 and without gaps.
    for (const auto& [tool, name] : VornEnumTraits<CanvasTool>::cases) {
        auto* button = make({28, 28}, nullptr);
        button->setObjectName(QStringLiteral("tool.") + q(name));
        connect(button, &QToolButton::clicked, this, [this, tool = tool] { m_viewModel.setActiveTool(tool); });
        m_tools.push_back(button);
        m_toolRow->addWidget(button);
    }
    m_toolsDivider = new PaletteDivider(this);
    m_rows->addLayout(m_toolRow);
    m_rows->addWidget(m_toolsDivider);
    m_rows->addLayout(m_actionRow);

    m_layout = make({28, 28}, nullptr);
    m_layoutMenu = new QMenu(m_layout);
    m_layout->setMenu(m_layoutMenu);
    // InstantPopup opens the menu on press, so this button needs no click handler of its own.
    m_layout->setPopupMode(QToolButton::InstantPopup);
    m_actionRow->addWidget(m_layout);
    m_actionRow->addWidget(new PaletteDivider(this));

    m_undo = make({26, 26}, &CanvasStudioViewModel::undo);
    m_redo = make({26, 26}, &CanvasStudioViewModel::redo);
    m_actionRow->addWidget(m_undo);
    m_actionRow->addWidget(m_redo);
    m_actionRow->addWidget(new PaletteDivider(this));

    auto* zoom = new QHBoxLayout;
    zoom->setSpacing(2);
    m_zoomOut = make({22, 24}, &CanvasStudioViewModel::zoomOut);
    // The zero size is a placeholder: the next two lines lift the fixed size again, leaving a
    // floor of 40 × 24 and no practical maximum. With minimum and maximum different, sizeHint
    // measures the text, so a long zoom value has room.
    m_zoomLabel = make({0, 0}, &CanvasStudioViewModel::resetZoom100);
    m_zoomLabel->setMinimumSize(40, 24);
    m_zoomLabel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_zoomIn = make({22, 24}, &CanvasStudioViewModel::zoomIn);
    m_fit = make({24, 24}, &CanvasStudioViewModel::fitToScreen);
    for (CanvasPaletteButton* button : {m_zoomOut, m_zoomLabel, m_zoomIn, m_fit}) {
        zoom->addWidget(button);
    }
    m_actionRow->addLayout(zoom);
    m_actionRow->addWidget(new PaletteDivider(this));

    m_export = new CanvasPaletteButton(this);
    m_exportMenu = new QMenu(m_export);
    m_export->setMenu(m_exportMenu);
    m_export->setPopupMode(QToolButton::InstantPopup);
    m_export->setMinimumHeight(24);
    m_actionRow->addWidget(m_export);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.35 * 255)));
    shadow->setBlurRadius(14);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);

    // Subscribing and the first refresh come after all buttons and menus exist, since refresh
    // reaches every one of them without a null check.
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &CanvasToolPaletteView::refresh);
    refresh();
}

// Switches between one row and two stacked rows by turning the outer layout; the buttons stay in
// their own rows. The divider between tools and actions is hidden when stacked, as it separates
// nothing there.
void CanvasToolPaletteView::setWrapped(bool wrapped) {
    if (wrapped == m_wrapped) {
        return;
    }
    m_wrapped = wrapped;
    m_toolsDivider->setVisible(!wrapped);
    m_rows->setDirection(wrapped ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const Qt::Alignment centred = wrapped ? Qt::AlignHCenter : Qt::Alignment();
    m_rows->setAlignment(m_toolRow, centred);
    m_rows->setAlignment(m_actionRow, centred);
    m_rows->activate(); // the new size now, so whoever places the bar reads it
}

// Gives the width the bar needs unwrapped, whichever way it is laid out now, so a caller can
// decide on wrapping without toggling it first. A tool row of 300 and an action row of 400 give 20
// + 300 + 4 + 9 + 4 + 400 = 737. The hidden divider still counts, because its width is fixed.
int CanvasToolPaletteView::singleRowWidth() const {
    return 2 * barMarginX + m_toolRow->sizeHint().width() + itemGap + m_toolsDivider->width() + itemGap +
           m_actionRow->sizeHint().width();
}

// There is no range check: the value must be one of the listed cases, and the constructor must
// have filled m_tools.
CanvasPaletteButton* CanvasToolPaletteView::toolButton(CanvasTool tool) const {
    return m_tools[static_cast<std::size_t>(tool)];
}

QString CanvasToolPaletteView::zoomText(double zoom) {
    return CanvasStatusPill::zoomText(zoom);
}

void CanvasToolPaletteView::refresh() {
    // Texts are rebuilt just when the language differs from the one last used. Doing it on each
    // change would clear and refill the menus for every zoom step or edit.
    if (m_titledLanguage != m_viewModel.language()) {
        m_titledLanguage = m_viewModel.language();
        retitle();
        buildMenus();
    }
    const CanvasTool active = m_viewModel.activeTool();
    for (const auto& [tool, name] : VornEnumTraits<CanvasTool>::cases) {
        // The accent marks the active tool in fill, border and badge. Since all tools get a new
        // face here, the previously active one loses its highlight in the same pass.
        const bool on = tool == active;
        CanvasPaletteButton::Face face{
            .symbol = std::string(symbolName(tool)),
            .symbolSize = 13,
            .colour = on ? QColor(Qt::white) : G::textSecondary(),
            .fill = on ? withAlpha(m_accent, 0.34) : QColor(Qt::transparent),
            .border = on ? withAlpha(m_accent, 0.85) : QColor(Qt::transparent),
            .badge = q(shortcutKey(tool)),
            .badgeColour = on ? m_accent : G::textMuted(),
        };
        toolButton(tool)->setFace(std::move(face));
    }
    m_layout->setFace({.symbol = "wand.and.stars", .symbolSize = 13, .colour = G::textPrimary(), .fill = G::surface1()});

    const CanvasDocumentEngine& engine = m_viewModel.engine();
    // The colour is chosen along with the enabled state because paintEvent draws with the face's
    // colour and does not look at isEnabled. Disabling alone would block clicks but leave the
    // symbol looking active.
    const auto history = [](CanvasPaletteButton* button, const char* symbol, bool enabled) {
        button->setEnabled(enabled);
        button->setFace({.symbol = symbol, .symbolSize = 12.5, .colour = enabled ? G::textPrimary() : G::textMuted()});
    };
    history(m_undo, "arrow.uturn.backward", engine.canUndo());
    history(m_redo, "arrow.uturn.forward", engine.canRedo());

    m_zoomOut->setFace({.symbol = "minus", .symbolSize = 11, .colour = G::textPrimary()});
    // The text follows the board's viewport zoom. When it changes, setFace asks for a new layout
    // and the bar adjusts its width.
    m_zoomLabel->setFace({.text = zoomText(engine.board.viewport.zoom),
                          .font = vornFont(11, QFont::DemiBold, true),
                          .colour = G::textPrimary()});
    m_zoomIn->setFace({.symbol = "plus", .symbolSize = 11, .colour = G::textPrimary()});
    m_fit->setFace({.symbol = "arrow.up.left.and.arrow.down.right", .symbolSize = 11, .colour = m_accent});
    m_export->setFace({.symbol = "square.and.arrow.up",
                       .symbolSize = 11.5,
                       .text = q(m_viewModel.t("Export", "Dışa Aktar")),
                       .font = vornFont(11.5, QFont::DemiBold),
                       .colour = QColor(0, 0, 0, qRound(0.9 * 255)),
                       .fill = QColor(255, 255, 255, qRound(0.94 * 255)),
                       .horizontalPadding = 10});
}

void CanvasToolPaletteView::retitle() {
    const VornLanguage language = m_viewModel.language();
    for (const auto& [tool, name] : VornEnumTraits<CanvasTool>::cases) {
        toolButton(tool)->setToolTip(q(localizedTitle(tool, language)));
    }
    // Appends the shortcut to the translated words, as in "Undo (Ctrl+Z)". These keys are display
    // text here and bind nothing, so they must be changed together with the menu's bindings.
    const auto tip = [this](std::string_view en, std::string_view tr, const char* key, unsigned modifiers) {
        return q(m_viewModel.t(en, tr)) + QStringLiteral(" (") + keyHint(key, modifiers) + QLatin1Char(')');
    };
    constexpr unsigned command = VornKeyModifier::command;
    m_layout->setToolTip(q(m_viewModel.t("Auto-Layout Board", "Otomatik Yerleşim")));
    m_undo->setToolTip(tip("Undo", "Geri Al", "z", command));
    m_redo->setToolTip(tip("Redo", "Yinele", "z", command | VornKeyModifier::shift));
    m_zoomOut->setToolTip(tip("Zoom Out", "Uzaklaştır", "-", command));
    m_zoomLabel->setToolTip(tip("Reset Zoom to 100%", "Yakınlaştırmayı %100 Yap", "0", command));
    m_zoomIn->setToolTip(tip("Zoom In", "Yakınlaştır", "=", command));
    m_fit->setToolTip(tip("Fit to Screen", "Ekrana Sığdır", "1", command));
}

void CanvasToolPaletteView::buildMenus() {
    const VornLanguage language = m_viewModel.language();
    // Clearing deletes the actions the menu owns, and their connections go with them, so a rebuild
    // leaves no duplicate entries or handlers. The menu objects stay, as the buttons point to
    // them.
    m_layoutMenu->clear();
    for (const auto& [mode, name] : VornEnumTraits<CanvasLayoutMode>::cases) {
        QAction* action = m_layoutMenu->addAction(menuIcon(symbolName(mode), this), q(localizedTitle(mode, language)));
        connect(action, &QAction::triggered, this, [this, mode = mode] { m_viewModel.applyAutoLayout(mode); });
    }
    m_exportMenu->clear();
    for (const ExportEntry& entry : exportEntries) {
        if (entry.en == nullptr) {
            m_exportMenu->addSeparator();
            continue;
        }
        // The null test keeps a missing translation from being passed to t; the English title is
        // then used in both languages.
        const QString title = entry.tr == nullptr ? q(entry.en) : q(m_viewModel.t(entry.en, entry.tr));
        QAction* action = m_exportMenu->addAction(menuIcon(entry.symbol, this), title);
        connect(action, &QAction::triggered, this, [this, run = entry.action] { run(m_viewModel); });
    }
}

void CanvasToolPaletteView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
    // The translucent fill stops at the rounded corners, and WA_TranslucentBackground leaves the
    // area outside them clear so the canvas shows through.
    painter.fillPath(shape, vornColor(0x0C1333, 0.88));
    painter.setPen(QPen(G::borderSubtle(), 1));
    painter.drawPath(shape);
}
