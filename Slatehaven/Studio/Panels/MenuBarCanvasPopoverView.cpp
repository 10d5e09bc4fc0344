/*
 * Builds the tray popover and paints its buttons. The content is never patched: the view model's
 * changed() schedules a coalesced refresh, and refreshNow() swaps the whole content widget for a
 * new one from buildContent(). A button that makes or picks a board first calls its view model
 * operation and then openStudio(). Buttons and rows alike are one class drawn from a Look, whose
 * sizeHint() and paintEvent() walk the same slots, so a change to one needs the same change in the
 * other.
 */
#include "Slatehaven/Studio/Panels/MenuBarCanvasPopoverView.h"

#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using Fill = MenuBarPopoverButton::Fill;

QFont mono(VornTextStyle style, QFont::Weight weight = QFont::Normal) { return vornFont(style, weight, true); }

QLabel* heading(const QString& text, QWidget* parent) {
    return makeStudioLabel(text, vornFont(VornTextStyle::caption, vornSemibold), VornGlassTokens::textSecondary(),
                           parent);
}

// The layout starts without a parent; the caller fills it and then hands it to root with
// addLayout(), which takes ownership.
QVBoxLayout* stack(int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// MARK: Button

MenuBarPopoverButton::MenuBarPopoverButton(const QString& title, Look look, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)) {
    // The base class's text holds the title, and sizeHint() and paintEvent() read it back from
    // there. The accessible name is a copy taken here, so a later setText() alone would leave it
    // behind.
    setText(title);
    setAccessibleName(title);
    // Rows fill the popover's width by default; the footer buttons override this with a fixed
    // policy.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a mouse click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
}

// Height is the tallest of title, symbol and hint plus padY twice; leadingSize counts even when no
// symbol is set, so by default the line is at least 13 high. Width adds up the slots: a title 100
// wide with default padding and a leading symbol gives 100 + 1 + 20 + 16 + 8 = 145.
QSize MenuBarPopoverButton::sizeHint() const {
    const double line = std::max({QFontMetricsF(m_look.titleFont).height(), m_look.leadingSize,
                                  m_look.trailingText.isEmpty() ? 0.0 : QFontMetricsF(m_look.trailingFont).height()});
    // The same slots as the painting, so a button without a symbol or hint (the footer's) hugs its title.
    const double gap = 8;
    // The extra 1 is room for rounding: with a title 60 wide and padX 10 the button is 81 wide,
    // and painting leaves the title a slot of 61.
    double width = QFontMetricsF(m_look.titleFont).horizontalAdvance(text()) + 1 + 2 * m_look.padX;
    // A valid dot wins over a leading symbol and, below, a trailing symbol wins over a trailing
    // text; paintEvent() chooses in the same order.
    if (m_look.dot.isValid()) {
        width += 6 + gap;
    } else if (!m_look.leadingSymbol.empty()) {
        width += m_look.leadingFrame + gap;
    }
    if (!m_look.trailingSymbol.empty()) {
        width += m_look.trailingSize + gap;
    } else if (!m_look.trailingText.isEmpty()) {
        width += QFontMetricsF(m_look.trailingFont).horizontalAdvance(m_look.trailingText) + 1 + gap;
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(line + 2 * m_look.padY))};
}

// Paints back to front: the fill, the focus ring, then the slots. The leading and trailing slots
// are taken from the two ends first, and the title gets whatever is left between them.
void MenuBarPopoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = studioAccent();
    const bool pressed = isDown();
    const bool hovered = underMouse();
    QColor ink = VornGlassTokens::textPrimary();
    switch (m_look.fill) {
    // The accent fill answers only to being pressed, not to hovering.
    case Fill::prominent:
        paintStudioShape(painter, rect(), m_look.radius, pressed ? accent.darker(115) : accent,
                         studioTint(Qt::white, 0.18));
        // A fixed dark ink replaces the light text colour on the accent fill; the leading symbol
        // and the hint below take their colour from it too.
        ink = QColor(0x0B, 0x12, 0x2E);
        break;
    case Fill::bordered:
        paintStudioShape(painter, rect(), m_look.radius,
                         pressed ? VornGlassTokens::surface3() : VornGlassTokens::surface2(),
                         hovered ? VornGlassTokens::borderStrong() : VornGlassTokens::borderSubtle());
        break;
    // Pressed is tested before hovered, since a button held down is normally under the mouse as
    // well.
    case Fill::subtle:
        paintStudioShape(painter, rect(), m_look.radius, studioTint(Qt::white, pressed ? 0.12 : hovered ? 0.09 : 0.05),
                         Qt::transparent);
        break;
    // At rest nothing is painted, so the popover's background shows through the row.
    case Fill::none:
        if (hovered || pressed) {
            paintStudioShape(painter, rect(), m_look.radius, VornGlassTokens::surface1(), Qt::transparent);
        }
        break;
    }

    // Painted after the fill, which would otherwise cover it.
    vornPaintFocusRing(painter, *this, m_look.radius);

    const bool ltr = layoutDirection() == Qt::LeftToRight;
    const double gap = 8;
    // lead and trail bound the space still free. In a button 290 wide with padX 10, a 16 wide
    // symbol moves lead from 10 to 34, and a 40 wide hint moves trail from 280 to 232, which
    // leaves 198 for the title.
    double lead = m_look.padX;
    double trail = width() - m_look.padX;
    // Slots are laid out left to right, then mirrored for right-to-left languages.
    auto mirrored = [&](QRectF slot) {
        // The slot keeps its width and changes sides: in a button 290 wide, one from 10 to 26
        // moves to 264 to 280.
        if (!ltr) {
            slot.moveLeft(width() - slot.right());
        }
        return slot;
    };
    // Each call uses up free space as well as returning a slot, so it must run once per drawn item
    // and before the title's rectangle is worked out.
    auto place = [&](double extent, bool leading) {
        double x = lead;
        if (leading) {
            lead += extent + gap;
        } else {
            trail -= extent;
            x = trail;
            trail -= gap;
        }
        return mirrored(QRectF(x, 0, extent, height()));
    };
    if (m_look.dot.isValid()) {
        const QRectF slot = place(6, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.dot);
        painter.drawEllipse(QRectF(slot.left(), (height() - 6) / 2.0, 6, 6));
    } else if (!m_look.leadingSymbol.empty()) {
        const QRectF slot = place(m_look.leadingFrame, true);
        // On the accent fill leadingTint is ignored in favour of the ink; on the other fills the
        // ink is the fallback when no tint is set.
        const QColor tint = m_look.fill == Fill::prominent ? ink : m_look.leadingTint.isValid() ? m_look.leadingTint : ink;
        // The symbol is centred in its frame, so the title's start depends on the frame and not on
        // the symbol's size: 11.5 in a frame of 18 leaves 3.25 on each side.
        VornSymbols::paint(painter,
                           QRectF(slot.center().x() - m_look.leadingSize / 2, (height() - m_look.leadingSize) / 2,
                                  m_look.leadingSize, m_look.leadingSize),
                           m_look.leadingSymbol, tint);
    }
    if (!m_look.trailingSymbol.empty()) {
        const QRectF slot = place(m_look.trailingSize, false);
        VornSymbols::paint(painter,
                           QRectF(slot.left(), (height() - m_look.trailingSize) / 2, m_look.trailingSize,
                                  m_look.trailingSize),
                           m_look.trailingSymbol, m_look.trailingTint);
    } else if (!m_look.trailingText.isEmpty()) {
        // Measured with the same extra 1 as in sizeHint(), so the slot matches the width that was
        // asked for.
        const double extent = QFontMetricsF(m_look.trailingFont).horizontalAdvance(m_look.trailingText) + 1;
        const QRectF slot = place(extent, false);
        // On the accent fill a secondary hint is the label's ink, dimmed.
        const QColor hint = m_look.fill == Fill::prominent ? studioTint(ink, 0.72) : m_look.trailingTint;
        paintStudioLine(painter, slot, m_look.trailingFont, hint, m_look.trailingText, Qt::AlignCenter);
    }
    // minimumSizeHint() lets a layout shrink the button to 40, where the slots can use up more
    // than there is; the title's width then stops at zero instead of going negative.
    const QRectF title = mirrored(QRectF(lead, 0, std::max(0.0, trail - lead), height()));
    paintStudioLine(painter, title, m_look.titleFont, ink, text(),
                    (ltr ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
}

// MARK: Popover

MenuBarCanvasPopoverView::MenuBarCanvasPopoverView(CanvasStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), onQuit([] { QCoreApplication::quit(); }), m_viewModel(viewModel),
      m_background(new VornGroundBackground({}, this)) {
    setObjectName(QStringLiteral("menuBarPopover"));
    setFixedWidth(width);
    // The background is a child outside the layout: it has to stay below the content, and
    // resizeEvent() has to size it by hand.
    m_background->lower();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Scheduling instead of rebuilding at once lets several changes in one event-loop turn share a
    // single rebuild.
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, [this] { m_refresh.schedule(); });
    // The first build is immediate, so sizeHint() has a content height as soon as the constructor
    // returns.
    refreshNow();
}

QSize MenuBarCanvasPopoverView::sizeHint() const {
    return {width, m_content != nullptr ? m_content->sizeHint().height() : 0};
}

void MenuBarCanvasPopoverView::resizeEvent(QResizeEvent*) { m_background->setGeometry(rect()); }

void MenuBarCanvasPopoverView::refreshNow() {
    // Dropped first, or a refresh already scheduled would build the same content a second time.
    m_refresh.clear();
    // The old content leaves this view at once but is destroyed only from the event loop. A call
    // made during a button's click therefore does not delete the button that is still emitting the
    // signal.
    if (m_content != nullptr) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = buildContent();
    m_layout->addWidget(m_content);
    // The height follows the number of recent boards, so the parent has to be told that sizeHint()
    // has changed.
    updateGeometry();
}

void MenuBarCanvasPopoverView::openStudio() {
    if (onOpenStudio) {
        onOpenStudio();
    }
}

// Every widget is a child of content, directly or through its layouts, so dropping that one widget
// in refreshNow() also removes the buttons and their connections. Texts and colours are read once
// here; a new language or board shows only after another build.
QWidget* MenuBarCanvasPopoverView::buildContent() {
    const VornLanguage language = m_viewModel.language();
    const QColor accent = studioAccent();
    auto* content = new QWidget(this);
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(14, 14, 14, 14);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VornBrandMark(18, VornBrandMarkStyle::currentApp(), std::nullopt, content));
    header->addWidget(makeStudioLabel(QStringLiteral("Slatehaven"), vornFont(13.5, QFont::Bold),
                                      VornGlassTokens::textPrimary(), content));
    header->addStretch(1);
    auto* count = makeStudioLabel(QString::number(m_viewModel.boards().size()) + QLatin1Char(' ') +
                                      qstr(vornText("boards", "pano", language)),
                                  vornFont(10.5, vornSemibold, true), accent, content);
    count->setObjectName(QStringLiteral("boardCount"));
    header->addWidget(count);
    root->addLayout(header);

    auto* creators = stack(6);
    // The hint is only the platform's native spelling of the key combination; no shortcut is
    // registered here. No trailingTint is set, because the accent fill dims its own ink for the
    // hint.
    MenuBarPopoverButton::Look blankLook{.fill = Fill::prominent,
                                         .leadingSymbol = "plus.rectangle.on.rectangle",
                                         .titleFont = vornFont(VornTextStyle::body, QFont::Medium),
                                         .trailingText = QKeySequence(Qt::CTRL | Qt::Key_N).toString(
                                             QKeySequence::NativeText),
                                         .trailingFont = mono(VornTextStyle::caption2)};
    auto* blank = new MenuBarPopoverButton(qstr(vornText("New Blank Board", "Yeni Boş Pano", language)), blankLook,
                                           content);
    blank->setObjectName(QStringLiteral("newBlankBoard"));
    // The board is made before the studio is opened, so it already exists when onOpenStudio runs.
    connect(blank, &QAbstractButton::clicked, this, [this] {
        m_viewModel.createBlankBoard(std::nullopt);
        openStudio();
    });
    creators->addWidget(blank);
    MenuBarPopoverButton::Look clipboardLook{.fill = Fill::bordered,
                                             .leadingSymbol = "chevron.left.forwardslash.chevron.right",
                                             .titleFont = vornFont(VornTextStyle::body, QFont::Medium)};
    auto* clipboard = new MenuBarPopoverButton(
        qstr(vornText("New from Mermaid Clipboard", "Panodaki Mermaid'den Pano", language)), clipboardLook, content);
    clipboard->setObjectName(QStringLiteral("newFromClipboard"));
    // No result is checked here: the studio opens whatever the clipboard held.
    connect(clipboard, &QAbstractButton::clicked, this, [this] {
        m_viewModel.createBoardFromClipboardMermaid();
        openStudio();
    });
    creators->addWidget(clipboard);
    root->addLayout(creators);

    auto* templates = stack(6);
    templates->addWidget(heading(qstr(vornText("Quick Templates", "Hızlı Şablonlar", language)), content));
    // The rows come from the enum's own list of cases, so a new template kind gets its row without
    // a change here.
    for (const auto& [kind, raw] : VornEnumTraits<CanvasTemplateKind>::cases) {
        MenuBarPopoverButton::Look look{.fill = Fill::subtle,
                                        .leadingSymbol = std::string(symbolName(kind)),
                                        .leadingSize = 11.5,
                                        .leadingFrame = 18,
                                        .leadingTint = accent,
                                        .titleFont = vornFont(12),
                                        .trailingSymbol = "arrow.up.right",
                                        .trailingSize = 9.5,
                                        .trailingTint = VornGlassTokens::textMuted(),
                                        .padX = 8,
                                        .padY = 5,
                                        .radius = 7};
        auto* row = new MenuBarPopoverButton(qstr(localizedTitle(kind, language)), look, content);
        row->setObjectName(QStringLiteral("templateRow"));
        // The click comes long after this pass of the loop, so the handler holds its own copy of
        // the kind.
        const CanvasTemplateKind chosen = kind;
        connect(row, &QAbstractButton::clicked, this, [this, chosen] {
            m_viewModel.createBoardFromTemplate(chosen);
            openStudio();
        });
        templates->addWidget(row);
    }
    root->addLayout(templates);

    const std::vector<CanvasBoard>& boards = m_viewModel.boards();
    // Without boards the heading goes too, along with the divider above it.
    if (!boards.empty()) {
        root->addWidget(makeStudioDivider(content));
        auto* recent = stack(5);
        recent->addWidget(heading(qstr(vornText("Recent Boards", "Son Panolar", language)), content));
        const VornUUID& active = m_viewModel.engine().board.id;
        // Takes the front of the list in the view model's order, without sorting: 7 boards give 4
        // rows, 2 give 2. An active board further down gets no row, and then no dot has the accent
        // colour.
        const std::size_t shown = std::min<std::size_t>(boards.size(), recentLimit);
        for (std::size_t i = 0; i < shown; ++i) {
            const CanvasBoard& board = boards[i];
            const bool isActive = board.id == active;
            MenuBarPopoverButton::Look look{
                .fill = Fill::none,
                .dot = isActive ? accent : studioTint(VornGlassTokens::textSecondary(), 0.35 * 0.72),
                .titleFont = vornFont(12, isActive ? vornSemibold : QFont::Normal),
                .trailingText = QString::number(board.nodes.size()) + QLatin1Char('N'),
                .trailingFont = mono(VornTextStyle::caption2),
                .trailingTint = VornGlassTokens::textSecondary(),
                .padX = 6,
                .padY = 4,
                .radius = 6};
            auto* row = new MenuBarPopoverButton(qstr(board.title), look, content);
            row->setObjectName(QStringLiteral("recentBoard"));
            // The active state otherwise shows only in the dot and the title's weight; the
            // property lets other code read it from the widget.
            row->setProperty("active", isActive);
            // Copied because board refers into the view model's list, which may have changed by
            // the time of the click.
            const VornUUID id = board.id;
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                m_viewModel.selectBoard(id);
                openStudio();
            });
            recent->addWidget(row);
        }
        root->addLayout(recent);
    }

    root->addWidget(makeStudioDivider(content));
    auto* footer = new QHBoxLayout;
    const QFont small = vornFont(VornTextStyle::callout, QFont::Medium);
    auto* open = new MenuBarPopoverButton(qstr(vornText("Open Studio", "Stüdyoyu Aç", language)),
                                          {.fill = Fill::prominent, .titleFont = small, .padX = 10, .padY = 4,
                                           .radius = 6},
                                          content);
    open->setObjectName(QStringLiteral("openStudio"));
    // Overrides the constructor's expanding policy, so both footer buttons hug their titles and
    // the stretch between them pushes them to the two ends.
    open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(open, &QAbstractButton::clicked, this, &MenuBarCanvasPopoverView::openStudio);
    footer->addWidget(open);
    footer->addStretch(1);
    auto* quit = new MenuBarPopoverButton(qstr(vornText("Quit", "Çıkış", language)),
                                          {.fill = Fill::bordered, .titleFont = small, .padX = 10, .padY = 4,
                                           .radius = 6},
                                          content);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // onQuit is looked up at the click, not at connection time, so replacing it later takes effect
    // without a rebuild; an empty one does nothing.
    connect(quit, &QAbstractButton::clicked, this, [this] {
        if (onQuit) {
            onQuit();
        }
    });
    footer->addWidget(quit);
    root->addLayout(footer);
    return content;
}
