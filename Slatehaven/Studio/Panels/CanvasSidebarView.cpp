/*
 * Shows three tabs over one scrolling section: the user's boards, shape stencils or board
 * templates. Clicks inside a section go to the view model, whose changed signal comes back as a
 * scheduled refresh; a tab click changes the private section state, which refreshes at once. A
 * refresh rebuilds the section widget when the section or language differs from what was built,
 * and otherwise updates the board rows in place. Rows and tiles paint themselves, so the
 * measurements in their size hints and their painting have to agree.
 */
#include "Slatehaven/Studio/Panels/CanvasSidebarView.h"

#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"
#include "canvas-core/Model/CanvasStencilCategory.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>

namespace {

using Section = CanvasSidebarState::Section;

// Board row metrics in pixels, shared by sizeHint, resizeEvent and paintEvent. The menu button is
// a real child widget while the icon and text are painted, so changing a value in just one of
// those methods would make them overlap.
constexpr double rowPadX = 9;
constexpr double rowPadY = 8;
constexpr double rowIcon = 24;
constexpr double rowGap = 8;
constexpr double menuSide = 20;

QFont titleFont(bool active) { return vornFont(12, active ? vornSemibold : QFont::Medium); }
QFont smallFont() { return vornFont(10); }

// One tab of the strip. Both titles are kept so that retitleTabs can switch language without
// recreating the buttons.
struct TabSpec {
    Section section;
    const char* symbol;
    std::string_view en;
    std::string_view tr;
};

// The order here is the order on screen and also the index into m_tabs: the constructor pushes one
// tab per entry, and tab() and retitleTabs pair the two by position. A new section needs an entry
// here, or tab() returns null for it.
constexpr std::array<TabSpec, 3> tabSpecs{{
    {Section::boards, "square.stack.3d.up", "Boards", "Panolar"},
    {Section::stencils, "square.on.circle", "Shapes", "Şekiller"},
    {Section::templates, "sparkles.rectangle.stack", "Templates", "Şablonlar"},
}};

// The ellipsis button of a board row: the symbol alone, the menu on press.
class RowMenuButton final : public QToolButton {
public:
    explicit RowMenuButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(static_cast<int>(menuSide), static_cast<int>(menuSide));
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }

protected:
    // The base paintEvent is not called, so the arrow a style would add to a tool button with a
    // menu does not appear. The 4.5 inset leaves an 11 pixel symbol in the 20 pixel square.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            paintStudioShape(painter, rect(), 5, VornGlassTokens::surface2(), Qt::transparent);
        }
        vornPaintFocusRing(painter, *this, 5);
        VornSymbols::paint(painter, QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), "ellipsis",
                           VornGlassTokens::textMuted());
    }
};

// Margins are zero because the scrolled content column already puts 12 pixels around whichever
// section it holds.
QVBoxLayout* sectionColumn(QWidget* section, int spacing) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

// MARK: Board row

CanvasBoardRow::CanvasBoardRow(QWidget* parent)
    : QAbstractButton(parent), m_menuButton(new RowMenuButton(this)), m_menu(new QMenu(this)) {
    // The menu is a child of the row because QToolButton::setMenu does not take ownership. Tab can
    // reach the row, but a click does not move keyboard focus to it.
    setObjectName(QStringLiteral("boardRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_menuButton->setMenu(m_menu);
    // Added without text; setBoard fills it in. setBoard finds the actions by position, duplicate
    // at 0 and delete at 1, so this order has to stay.
    auto* duplicate = m_menu->addAction(QString());
    duplicate->setObjectName(QStringLiteral("duplicateBoard"));
    auto* remove = m_menu->addAction(QString());
    remove->setObjectName(QStringLiteral("deleteBoard"));
    // The row is reused for other boards, so the id is read when the item is chosen.
    connect(duplicate, &QAction::triggered, this, [this] { emit duplicateRequested(m_id); });
    connect(remove, &QAction::triggered, this, [this] { emit deleteRequested(m_id); });
}

// Points the row at a board, which may differ from the one it showed before. It can be called for
// every row on each refresh, because it returns without repainting when nothing it displays has
// changed.
void CanvasBoardRow::setBoard(const CanvasBoard& board, bool active, VornLanguage language) {
    const QString title = qstr(board.title);
    const QString counts = qstr(CanvasSidebarView::countsLine(board, language));
    // Compares what is drawn rather than the whole board: moving a node leaves the title and
    // counts alone and costs nothing, while adding one changes the counts line and repaints.
    if (m_id == board.id && text() == title && m_counts == counts && m_active == active && m_language == language) {
        return;
    }
    m_id = board.id;
    m_counts = counts;
    m_active = active;
    setText(title);
    setAccessibleName(title);
    // The empty text test catches the first call, when m_language may already equal the requested
    // language although the menu has never been labelled.
    if (m_language != language || m_menu->actions().front()->text().isEmpty()) {
        m_language = language;
        const QList<QAction*> actions = m_menu->actions();
        actions[0]->setText(qstr(vornText("Duplicate", "Çoğalt", language)));
        actions[0]->setIcon(QIcon(VornSymbols::pixmap("plus.square.on.square", 16, VornGlassTokens::textPrimary())));
        actions[1]->setText(qstr(vornText("Delete", "Sil", language)));
        actions[1]->setIcon(QIcon(VornSymbols::pixmap("trash", 16, VornGlassTokens::danger())));
    }
    update();
}

// Measures the title in its semibold, active form whatever the row's state, so that selecting a
// board does not change the height. If the two lines and their gap came to 30, the result would be
// 30 + 2 * 8 = 46; the 24 pixel icon sets the minimum.
QSize CanvasBoardRow::sizeHint() const {
    const double lines = QFontMetricsF(titleFont(true)).height() + 2 + QFontMetricsF(smallFont()).height();
    return {200, static_cast<int>(std::ceil(std::max(lines, rowIcon) + 2 * rowPadY))};
}

// Keeps the menu button at the trailing edge, centred vertically. In a row 276 wide it sits at x =
// 276 - 9 - 20 = 247 left to right, and at x = 9 right to left.
void CanvasBoardRow::resizeEvent(QResizeEvent*) {
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    const int x = static_cast<int>(ltr ? width() - rowPadX - menuSide : rowPadX);
    m_menuButton->move(x, static_cast<int>((height() - menuSide) / 2));
}

void CanvasBoardRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = studioAccent();
    paintStudioShape(painter, rect(), 9, m_active ? studioTint(accent, 0.20) : VornGlassTokens::surface1(),
                     m_active ? studioTint(accent, 0.65) : VornGlassTokens::borderSubtle());
    vornPaintFocusRing(painter, *this, 9);
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    // The icon takes the leading edge, opposite the menu button placed in resizeEvent, so both
    // have to test the layout direction the same way.
    const double iconX = ltr ? rowPadX : width() - rowPadX - rowIcon;
    const QRectF icon(iconX, (height() - rowIcon) / 2, rowIcon, rowIcon);
    paintStudioShape(painter, icon, 6, m_active ? studioTint(accent, 0.22) : VornGlassTokens::surface1(),
                     Qt::transparent);
    VornSymbols::paint(painter, icon.adjusted(5.5, 5.5, -5.5, -5.5), "scribble.variable",
                       m_active ? accent : VornGlassTokens::textSecondary());

    const QFont title = titleFont(m_active);
    const double titleHeight = QFontMetricsF(title).height();
    const double countsHeight = QFontMetricsF(smallFont()).height();
    const double top = (height() - (titleHeight + 2 + countsHeight)) / 2;
    // What remains after both paddings, the icon, the menu button and a gap beside each: 78 pixels
    // in total, so a row 276 wide has 198 for text. Left to right the text starts at 9 + 24 + 8 =
    // 41; right to left it starts at 9 + 20 + 8 = 37, past the menu button.
    const double textWidth = width() - 2 * rowPadX - rowIcon - rowGap - menuSide - rowGap;
    const double textX = ltr ? rowPadX + rowIcon + rowGap : rowPadX + menuSide + rowGap;
    const Qt::Alignment align = (ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    paintStudioLine(painter, QRectF(textX, top, textWidth, titleHeight), title, VornGlassTokens::textPrimary(),
                    text(), align);
    paintStudioLine(painter, QRectF(textX, top + titleHeight + 2, textWidth, countsHeight), smallFont(),
                    VornGlassTokens::textMuted(), m_counts, align);
}

// MARK: Stencil tile

CanvasStencilTile::CanvasStencilTile(CanvasNodeKind kind, VornLanguage language, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind) {
    setObjectName(QStringLiteral("stencilTile"));
    setText(qstr(localizedName(kind, language)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Padding, symbol, gap, label and padding from top to bottom. The label is measured at the largest
// size paintEvent tries, so a name that steps down to a smaller font still fits.
QSize CanvasStencilTile::sizeHint() const {
    const double label = QFontMetricsF(vornFont(10.5, QFont::Medium)).height();
    return {100, static_cast<int>(std::ceil(10 + 16 + 6 + label + 10))};
}

void CanvasStencilTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintStudioShape(painter, rect(), 9, isDown() ? VornGlassTokens::surface2() : VornGlassTokens::surface1(),
                     underMouse() ? VornGlassTokens::borderStrong() : VornGlassTokens::borderSubtle());
    vornPaintFocusRing(painter, *this, 9);
    // Long names (Turkish) step down a little before they elide.
    const double room = width() - 12;
    // Tries 10.5, 10 and 9.5 and settles on 9 without measuring it, so a name still too wide at 9
    // is left to the line painter to shorten.
    double size = 10.5;
    while (size > 9 && QFontMetricsF(vornFont(size, QFont::Medium)).horizontalAdvance(text()) > room) {
        size -= 0.5;
    }
    const QFont font = vornFont(size, QFont::Medium);
    const double label = QFontMetricsF(font).height();
    // Centres symbol and label as one block using the font finally chosen. The 22 added below is
    // the 16 pixel symbol plus the 6 pixel gap.
    const double top = (height() - (16 + 6 + label)) / 2;
    VornSymbols::paint(painter, QRectF(0, top, width(), 16), symbolName(m_kind), vornColor(defaultStyle(m_kind).stroke));
    paintStudioLine(painter, QRectF(6, top + 22, width() - 12, label), font, VornGlassTokens::textPrimary(), text(),
                    Qt::AlignCenter);
}

// MARK: Template row

namespace {
constexpr double templatePad = 10;
constexpr double templateIcon = 30;
// Shared by measuring and drawing; if the two used different fonts, the two-line limit would no
// longer match what is painted.
QFont subtitleFont() { return vornFont(10); }
} // namespace

// The title and subtitle are fixed for the life of the row; a language change is handled by
// rebuilding the whole section. The tooltip carries the full subtitle because the painted one may
// be cut.
CanvasTemplateRow::CanvasTemplateRow(CanvasTemplateKind kind, VornLanguage language, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_subtitle(qstr(CanvasSidebarView::templateSubtitle(kind, language))) {
    setObjectName(QStringLiteral("templateRow"));
    setText(qstr(localizedTitle(kind, language)));
    setToolTip(m_subtitle);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::PushButton));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Gives the size of the wrapped subtitle, capped at two lines and placed at the origin; paintEvent
// moves it into position. A row 260 wide leaves 260 - 20 - 30 - 10 = 200 for the text, and the
// floor of 20 keeps the width positive in a very narrow row.
QRectF CanvasTemplateRow::subtitleRect(double width) const {
    const double textWidth = std::max(20.0, width - 2 * templatePad - templateIcon - 10);
    const QFontMetricsF metrics(subtitleFont());
    // The height of 1000 is just room to wrap into, so the measured height comes from the text and
    // not from the box.
    const QRectF area(0, 0, textWidth, 1000);
    // Two lines are measured as real text instead of doubling a font height, so line spacing is
    // counted the same way as in the subtitle it is compared with.
    const double twoLines = metrics.boundingRect(area, Qt::TextWordWrap, QStringLiteral("Ag\nAg")).height();
    return {0, 0, textWidth, std::min(metrics.boundingRect(area, Qt::TextWordWrap, m_subtitle).height(), twoLines)};
}

// Uses the same 2 pixel gap and subtitle measurement as paintEvent. A short subtitle gives a lower
// row, but never lower than the 30 pixel icon plus padding, which is 50.
int CanvasTemplateRow::heightForWidth(int width) const {
    const double content = QFontMetricsF(vornFont(12, vornSemibold)).height() + 2 + subtitleRect(width).height();
    return static_cast<int>(std::ceil(std::max(content, templateIcon) + 2 * templatePad));
}

// The height depends on wrapping, so it is worked out for the width a row gets in the sidebar: the
// fixed sidebar width less the content column's 12 pixel margin on each side.
QSize CanvasTemplateRow::sizeHint() const { return {220, heightForWidth(CanvasSidebarView::width - 24)}; }

void CanvasTemplateRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = studioAccent();
    paintStudioShape(painter, rect(), 10, isDown() ? VornGlassTokens::surface2() : VornGlassTokens::surface1(),
                     underMouse() ? VornGlassTokens::borderStrong() : VornGlassTokens::borderSubtle());
    vornPaintFocusRing(painter, *this, 10);
    const bool ltr = layoutDirection() == Qt::LeftToRight;
    const QRectF icon(ltr ? templatePad : width() - templatePad - templateIcon, (height() - templateIcon) / 2,
                      templateIcon, templateIcon);
    paintStudioShape(painter, icon, 8, studioTint(accent, 0.18), Qt::transparent);
    VornSymbols::paint(painter, icon.adjusted(7.5, 7.5, -7.5, -7.5), symbolName(m_kind), accent);

    const QFont title = vornFont(12, vornSemibold);
    const double titleHeight = QFontMetricsF(title).height();
    QRectF subtitle = subtitleRect(width());
    const double top = (height() - (titleHeight + 2 + subtitle.height())) / 2;
    const double textX = ltr ? templatePad + templateIcon + 10 : templatePad;
    const Qt::Alignment align = ltr ? Qt::AlignLeft : Qt::AlignRight;
    paintStudioLine(painter, QRectF(textX, top, subtitle.width(), titleHeight), title, VornGlassTokens::textPrimary(),
                    text(), align | Qt::AlignVCenter);
    subtitle.moveTo(textX, top + titleHeight + 2);
    // Two lines at most: the second is cut with an ellipsis.
    const QFontMetricsF metrics(subtitleFont());
    QString shown = m_subtitle;
    // Compares the full wrapped height with the capped one. The half pixel of slack keeps rounding
    // in the font metrics from cutting a subtitle that fits.
    if (metrics.boundingRect(QRectF(0, 0, subtitle.width(), 1000), Qt::TextWordWrap, shown).height() >
        subtitle.height() + 0.5) {
        // Drops one character at a time and measures with the ellipsis attached, since the
        // ellipsis itself can push a word onto a third line. The loop ends at the latest when the
        // text is empty.
        while (!shown.isEmpty() &&
               metrics.boundingRect(QRectF(0, 0, subtitle.width(), 1000), Qt::TextWordWrap, shown + QChar(0x2026))
                       .height() > subtitle.height() + 0.5) {
            shown.chop(1);
        }
        // Trimming removes a space left at the cut, so the ellipsis follows the last word
        // directly.
        shown = shown.trimmed() + QChar(0x2026);
    }
    painter.setFont(subtitleFont());
    painter.setPen(VornGlassTokens::textSecondary());
    painter.drawText(subtitle, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), shown);
}

// MARK: Sidebar

CanvasSidebarView::CanvasSidebarView(CanvasStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel) {
    setObjectName(QStringLiteral("canvasSidebar"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(10, 10, 10, 10);
    strip->setSpacing(4);
    for (const TabSpec& spec : tabSpecs) {
        auto* tab = new CanvasPanelTab(spec.symbol, true, this);
        // QLatin1String built from a bare pointer reads up to a null byte, so the raw names have
        // to be string literals, as they are in the section's VornEnumTraits.
        tab->setObjectName(QStringLiteral("sidebarTab.") + QLatin1String(rawValue(spec.section).data()));
        const Section section = spec.section;
        // Reads m_state at the moment of the click. The state object is replaced when the sidebar
        // is hidden, so capturing the object itself would leave a dangling pointer.
        connect(tab, &QAbstractButton::clicked, this, [this, section] { m_state->setSelectedSection(section); });
        strip->addWidget(tab, 1);
        m_tabs.push_back(tab);
    }
    column->addLayout(strip);
    column->addWidget(makeStudioDivider(this));

    auto* scroll = new QScrollArea(this);
    // Not a Tab stop of its own (it would show nothing); its controls are, and it scrolls to them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(12);
    // The stretch stays last and takes the spare height. Sections are inserted at index 0, above
    // it, which keeps a short section at the top instead of spreading it over the panel.
    m_column->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // Order matters from here: the flag is read first so that the first change is compared with
    // the real visibility, and the state must exist before refreshNow, which asks it for the
    // selected section.
    m_shownFlag = m_viewModel.showLeftSidebar();
    adoptState(std::make_unique<CanvasSidebarState>());
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &CanvasSidebarView::watchSidebarFlag);
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, [this] { m_refresh.schedule(); });
    refreshNow();
}

CanvasSidebarView::~CanvasSidebarView() = default;

// Static, so a template row can ask for its text without holding the sidebar. A kind with no case
// yields an empty subtitle.
std::string CanvasSidebarView::templateSubtitle(CanvasTemplateKind kind, VornLanguage language) {
    switch (kind) {
    case CanvasTemplateKind::microservices:
        return vornText("Gateway, Auth, Orders, Postgres, Redis & Kafka", "Gateway, Auth, Sipariş, Postgres, Redis & Kafka",
                        language);
    case CanvasTemplateKind::mindMap:
        return vornText("Radial multi-branch product roadmap", "Radyal çok dallı ürün yol haritası", language);
    case CanvasTemplateKind::userAuth:
        return vornText("Login, MFA, OTP, lockout & Redis session", "Giriş, MFA, OTP, kilitleme & Redis oturumu",
                        language);
    case CanvasTemplateKind::saasWireframe:
        return vornText("Dashboard window, KPIs, CTA buttons & note", "Panel penceresi, KPI kartları, CTA & not",
                        language);
    case CanvasTemplateKind::databaseER:
        return vornText("Entities, PK/FK fields & cardinality links", "Tablolar, PK/FK alanları & ilişki bağlantıları",
                        language);
    }
    return {};
}

// Builds a line such as "3 nodes · 2 edges". CanvasBoardRow also compares this text to decide
// whether a repaint is needed.
std::string CanvasSidebarView::countsLine(const CanvasBoard& board, VornLanguage language) {
    return std::to_string(board.nodes.size()) + " " + vornText("nodes", "düğüm", language) + " · " +
           std::to_string(board.edges.size()) + " " + vornText("edges", "bağ", language);
}

CanvasPanelTab* CanvasSidebarView::tab(Section section) const {
    for (std::size_t i = 0; i < tabSpecs.size(); ++i) {
        if (tabSpecs[i].section == section) {
            return m_tabs[i];
        }
    }
    return nullptr;
}

// Takes ownership and destroys the previous state, which also ends that state's connection, so the
// new object has to be connected here. Do not call this from a handler of the old state's changed
// signal, because the sender would be deleted while emitting.
void CanvasSidebarView::adoptState(std::unique_ptr<CanvasSidebarState> state) {
    m_state = std::move(state);
    connect(m_state.get(), &CanvasSidebarState::changed, this, &CanvasSidebarView::refreshNow);
}

void CanvasSidebarView::watchSidebarFlag() {
    // Hiding the sidebar ends its state, as if the view had been taken out of the window.
    const bool shown = m_viewModel.showLeftSidebar();
    // Acts only on the step from shown to hidden; view model changes while the flag stays the same
    // leave the selected section alone. The fresh state starts on the boards without emitting
    // changed, so the refresh has to be scheduled by hand.
    if (m_shownFlag && !shown) {
        adoptState(std::make_unique<CanvasSidebarState>());
        m_refresh.schedule();
    }
    m_shownFlag = shown;
}

void CanvasSidebarView::retitleTabs() {
    const VornLanguage language = m_viewModel.language();
    for (std::size_t i = 0; i < tabSpecs.size(); ++i) {
        m_tabs[i]->setText(qstr(vornText(tabSpecs[i].en, tabSpecs[i].tr, language)));
        m_tabs[i]->setCurrent(tabSpecs[i].section == m_state->selectedSection());
    }
}

// Brings the sidebar up to date immediately. Clearing the scheduled refresh first avoids doing the
// same work again later.
void CanvasSidebarView::refreshNow() {
    m_refresh.clear();
    retitleTabs();
    // The null test forces the first build, when m_builtSection and m_builtLanguage do not yet
    // describe a real widget. Language is part of the test because stencil tiles, template rows
    // and hints take their text when they are created.
    if (m_section == nullptr || m_builtSection != m_state->selectedSection() ||
        m_builtLanguage != m_viewModel.language()) {
        buildSection();
    }
    if (m_builtSection == Section::boards) {
        refreshBoards();
    }
}

// Replaces the section widget with one for the current state and records what was built, which
// refreshNow compares against next time.
void CanvasSidebarView::buildSection() {
    if (m_section != nullptr) {
        // Out of the tree at once, so nothing finds the old section before it is deleted.
        m_section->hide();
        m_section->setParent(nullptr);
        // Deletion waits for the event loop, so a handler still running in one of the old
        // section's buttons can finish. Hiding comes before the parent is removed, as a visible
        // widget without a parent would be a window.
        m_section->deleteLater();
    }
    // These point into the old section. Emptying m_rows also makes refreshBoards create its rows
    // again inside the new one.
    m_rows.clear();
    m_newBoard = nullptr;
    m_clipboardBoard = nullptr;
    m_listHeader = nullptr;
    m_rowLayout = nullptr;
    m_builtSection = m_state->selectedSection();
    m_builtLanguage = m_viewModel.language();
    switch (m_builtSection) {
    case Section::boards:
        m_section = buildBoardsSection();
        break;
    case Section::stencils:
        m_section = buildStencilsSection();
        break;
    case Section::templates:
        m_section = buildTemplatesSection();
        break;
    }
    m_column->insertWidget(0, m_section);
}

// Builds the fixed part only: the two buttons, a header without text and an empty row layout.
// refreshNow calls refreshBoards straight afterwards to fill in the rest. The widget gets its
// parent when buildSection inserts it.
QWidget* CanvasSidebarView::buildBoardsSection() {
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("boardsSection"));
    auto* column = sectionColumn(section, 8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    m_newBoard = new VornPrimaryButton(qstr(m_viewModel.t("New Board", "Yeni Pano")), section);
    m_newBoard->setObjectName(QStringLiteral("newBoardButton"));
    m_newBoard->setSymbolName("plus");
    m_newBoard->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_newBoard, &QAbstractButton::clicked, this, [this] { m_viewModel.createBlankBoard(std::nullopt); });
    m_clipboardBoard = new VornGlassButton(QString(), section);
    m_clipboardBoard->setObjectName(QStringLiteral("clipboardBoardButton"));
    m_clipboardBoard->setSymbolName("doc.on.clipboard");
    m_clipboardBoard->setToolTip(qstr(m_viewModel.t("New from Mermaid Clipboard", "Panodaki Mermaid'den Oluştur")));
    m_clipboardBoard->setAccessibleName(m_clipboardBoard->toolTip());
    connect(m_clipboardBoard, &QAbstractButton::clicked, this,
            [this] { m_viewModel.createBoardFromClipboardMermaid(); });
    actions->addWidget(m_newBoard, 1);
    actions->addWidget(m_clipboardBoard);
    column->addLayout(actions);

    m_listHeader = makeStudioLabel({}, vornFont(10, QFont::Bold), VornGlassTokens::textMuted(), section);
    m_listHeader->setObjectName(QStringLiteral("boardsHeader"));
    m_listHeader->setContentsMargins(0, 4, 0, 0);
    column->addWidget(m_listHeader);
    m_rowLayout = new QVBoxLayout;
    m_rowLayout->setSpacing(8);
    column->addLayout(m_rowLayout);
    return section;
}

// Needs the boards section to be the one built, since it uses m_listHeader, m_rowLayout and
// m_section. It matches the number of rows to the number of boards, then assigns boards to rows by
// position, so reordering boards reuses the same widgets.
void CanvasSidebarView::refreshBoards() {
    const std::vector<CanvasBoard>& boards = m_viewModel.boards();
    const VornLanguage language = m_viewModel.language();
    m_listHeader->setText(qstr(m_viewModel.t("YOUR BOARDS", "PANOLARINIZ")) +
                          QStringLiteral(" (%1)").arg(boards.size()));
    while (m_rows.size() < boards.size()) {
        auto* row = new CanvasBoardRow(m_section);
        // Asks the row for its id when clicked, because the row may have been given another board
        // since this connection was made.
        connect(row, &QAbstractButton::clicked, this, [this, row] { m_viewModel.selectBoard(row->boardID()); });
        connect(row, &CanvasBoardRow::duplicateRequested, this,
                [this](const VornUUID& id) { m_viewModel.duplicateBoard(id); });
        connect(row, &CanvasBoardRow::deleteRequested, this,
                [this](const VornUUID& id) { m_viewModel.deleteBoard(id); });
        m_rowLayout->addWidget(row);
        m_rows.push_back(row);
    }
    // Surplus rows come off the end, whichever board was removed: with boards A, B, C and B
    // deleted, the second row is set to C and the third goes. Hiding takes the row out of the
    // layout's spacing before it is actually deleted.
    while (m_rows.size() > boards.size()) {
        CanvasBoardRow* row = m_rows.back();
        m_rows.pop_back();
        row->hide();
        row->deleteLater();
    }
    const VornUUID& active = m_viewModel.engine().board.id;
    for (std::size_t i = 0; i < boards.size(); ++i) {
        // The list may lag behind the engine for the active board; its live copy is shown.
        const bool isActive = boards[i].id == active;
        m_rows[i]->setBoard(isActive ? m_viewModel.engine().board : boards[i], isActive, language);
    }
}

// Makes one group per category, in the order of the category enum. Each group scans the full list
// of node kinds and keeps its own, so a new kind appears here once it is in the enum's traits and
// has a category.
QWidget* CanvasSidebarView::buildStencilsSection() {
    const VornLanguage language = m_viewModel.language();
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("stencilsSection"));
    auto* column = sectionColumn(section, 14);
    auto* hint = makeStudioLabel(qstr(m_viewModel.t("Click any stencil to place it on your active canvas.",
                                                    "Aktif tuvale eklemek için bir şekle tıklayın.")),
                                 vornFont(11), VornGlassTokens::textSecondary(), section);
    hint->setWordWrap(true);
    column->addWidget(hint);
    for (const auto& [category, raw] : VornEnumTraits<CanvasStencilCategory>::cases) {
        auto* group = new QWidget(section);
        group->setObjectName(QStringLiteral("stencilGroup.") + QLatin1String(raw.data()));
        auto* groupColumn = sectionColumn(group, 7);
        auto* header = makeStudioLabel(studioUpperCased(localizedTitle(category, language), language),
                                       vornFont(10, QFont::Bold), VornGlassTokens::textMuted(), group);
        header->setObjectName(QStringLiteral("stencilHeader"));
        groupColumn->addWidget(header);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(7);
        // Equal stretch gives both columns the same width.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        int index = 0;
        for (const auto& [kind, kindRaw] : VornEnumTraits<CanvasNodeKind>::cases) {
            if (stencilCategory(kind) != category) {
                continue;
            }
            auto* tile = new CanvasStencilTile(kind, language, group);
            // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
            const CanvasNodeKind chosen = kind;
            connect(tile, &QAbstractButton::clicked, this,
                    [this, chosen] { m_viewModel.insertStencil(chosen, std::nullopt); });
            // The index counts the tiles placed in this group, not the kinds scanned, so skipped
            // kinds leave no holes. The third tile, index 2, goes to row 1, column 0.
            grid->addWidget(tile, index / 2, index % 2);
            ++index;
        }
        groupColumn->addLayout(grid);
        column->addWidget(group);
    }
    return section;
}

// Needs no refresh of its own: the rows depend only on the template kinds and the language, and a
// language change rebuilds the section.
QWidget* CanvasSidebarView::buildTemplatesSection() {
    const VornLanguage language = m_viewModel.language();
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("templatesSection"));
    auto* column = sectionColumn(section, 8);
    auto* hint = makeStudioLabel(
        qstr(m_viewModel.t("Launch a complete architecture, flowchart, wireframe, or mind map board.",
                           "Hazır mimari, akış şeması, wireframe veya zihin haritası panosu başlatın.")),
        vornFont(11), VornGlassTokens::textSecondary(), section);
    hint->setWordWrap(true);
    column->addWidget(hint);
    for (const auto& [kind, raw] : VornEnumTraits<CanvasTemplateKind>::cases) {
        auto* row = new CanvasTemplateRow(kind, language, section);
        const CanvasTemplateKind chosen = kind;
        connect(row, &QAbstractButton::clicked, this, [this, chosen] { m_viewModel.createBoardFromTemplate(chosen); });
        column->addWidget(row);
    }
    return section;
}

// Fills the panel itself; Qt paints a parent before its children, so the tabs and the section are
// drawn over this.
void CanvasSidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), vornColor(0x0B122E, 0.72));
}
