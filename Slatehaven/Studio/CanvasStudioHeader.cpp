/*
 * Lays out the studio's top bar and keeps it in step with the view model. Clicks and typing call
 * the view model, and its changed signal runs refresh, which sets button states and labels, the
 * board title and, after a language change, the translated texts and the version badge. The title
 * field needs extra care because it is both shown from the board and typed into: refresh leaves it
 * alone during typing, and the event filter brings it back in line when focus leaves.
 */
#include "Slatehaven/Studio/CanvasStudioHeader.h"

#include "VornKit/Chrome/VornVersionBadgeButton.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornAppVersion.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace G = VornGlassTokens;

namespace {

QString q(std::string_view text) {
    // A string_view need not end in a null character, so the length is passed along. UTF-8
    // decoding keeps the Turkish letters intact.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The rounded well behind the title field.
class TitleWell final : public QWidget {
public:
    explicit TitleWell(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-wide outline inside the widget: at a width of 100 the
        // path runs from 0.5 to 99.5, and the stroke covers 0 to 1 and 99 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(shape, G::surface1());
        painter.setPen(QPen(G::borderSubtle(), 1));
        painter.drawPath(shape);
    }
};

VornGlassButton* glassButton(const char* name, const char* symbol, QWidget* parent) {
    auto* button = new VornGlassButton(QString(), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSymbolName(symbol);
    // Without focus on click, pressing a button leaves the keyboard where it was, for instance in
    // the title field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CanvasStudioHeader::CanvasStudioHeader(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_accent(std::move(accent)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_sidebarToggle = glassButton("sidebarToggle", "sidebar.left", this);
    // The click just flips the view model's flag; the button's lit state is set in refresh.
    connect(m_sidebarToggle, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setShowLeftSidebar(!m_viewModel.showLeftSidebar()); });
    row->addWidget(m_sidebarToggle);

    // Kept as a member because rebuildBadge later appends the version badge after the name.
    m_brand = new QHBoxLayout;
    m_brand->setSpacing(8);
    m_brand->addWidget(new VornBrandMark(21, VornBrandMarkStyle::currentApp(), std::nullopt, this));
    auto* name = new QLabel(QStringLiteral("Slatehaven"), this);
    name->setFont(vornFont(15, QFont::Bold));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, G::textPrimary());
    name->setPalette(namePalette);
    m_brand->addWidget(name);
    row->addLayout(m_brand);
    row->addStretch(1);

    auto* well = new TitleWell(this);
    auto* wellRow = new QHBoxLayout(well);
    wellRow->setContentsMargins(12, 5, 12, 5);
    wellRow->setSpacing(6);
    wellRow->addWidget(new VornSymbolView("scribble.variable", 12, m_accent, well));
    m_titleField = new QLineEdit(well);
    m_titleField->setObjectName(QStringLiteral("boardTitleField"));
    m_titleField->setFrame(false);
    m_titleField->setAlignment(Qt::AlignCenter);
    m_titleField->setFont(vornFont(13, vornSemibold));
    m_titleField->setMinimumWidth(160);
    m_titleField->setMaximumWidth(280);
    m_titleField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // HexArgb writes the alpha into the colour, which the plain #RRGGBB form would drop.
    m_titleField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                                    .arg(G::textPrimary().name(QColor::HexArgb)));
    // Sends the field's events through eventFilter, which waits for the loss of focus.
    m_titleField->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, so refilling the field from the
    // board does not rename the board in turn.
    connect(m_titleField, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_viewModel.renameActiveBoard(text.toStdString()); });
    wellRow->addWidget(m_titleField, 1);
    // The sum is 322, so the well stops growing when the field reaches its own maximum.
    well->setMaximumWidth(12 + 12 + 6 + 280 + 12); // padding, symbol, gap, the field at its widest
    // Greedier than the flexible space on either side: the field grows to its 280 first.
    row->addWidget(well, 100);
    // Equal stretches on both sides share the width left over once the well is at its maximum.
    row->addStretch(1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_present = glassButton("presentButton", "play.rectangle.fill", this);
    connect(m_present, &QAbstractButton::clicked, this, [this] {
        // This tests whether an index is present, not its value, so presenting the first frame,
        // index 0, also counts as presenting.
        if (m_viewModel.activePresentationFrameIndex()) {
            m_viewModel.stopFramePresentation();
        } else {
            m_viewModel.startFramePresentation();
        }
    });
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("copyMenuButton"));
    m_copy->setAutoRaise(true);
    m_copy->setFocusPolicy(Qt::NoFocus);
    // The button has no action of its own: pressing it opens the menu straight away. The style
    // sheet below removes the arrow Qt would draw for a button with a menu.
    m_copy->setPopupMode(QToolButton::InstantPopup);
    m_copy->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_copyMenu = new QMenu(m_copy);
    m_copy->setMenu(m_copyMenu);
    m_mermaid = glassButton("mermaidButton", "chevron.left.forwardslash.chevron.right", this);
    m_mermaid->setText(QStringLiteral("Mermaid"));
    connect(m_mermaid, &QAbstractButton::clicked, this, [this] {
        // Both calls are needed to bring the editor into view, as the tab sits inside the drawer.
        // refresh lights this button under the same two conditions.
        m_viewModel.setShowRightDrawer(true);
        m_viewModel.setInspectorTab(CanvasInspectorTab::mermaid);
    });
    m_settings = glassButton("settingsButton", "gearshape.fill", this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowSettingsSheet(true); });
    m_inspectorToggle = glassButton("inspectorToggle", "sidebar.right", this);
    connect(m_inspectorToggle, &QAbstractButton::clicked, this,
            [this] { m_viewModel.setShowRightDrawer(!m_viewModel.showRightDrawer()); });
    // The casts give the list a single element type, since the copy button is a QToolButton and
    // the others are glass buttons.
    for (QWidget* control : {static_cast<QWidget*>(m_present), static_cast<QWidget*>(m_copy),
                             static_cast<QWidget*>(m_mermaid), static_cast<QWidget*>(m_settings),
                             static_cast<QWidget*>(m_inspectorToggle)}) {
        actions->addWidget(control);
    }
    row->addLayout(actions);

    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &CanvasStudioHeader::refresh);
    // The first fill has to come last, because refresh and the methods it calls use the controls,
    // the copy menu and the brand row created above.
    refresh();
}

void CanvasStudioHeader::refresh() {
    // Translated texts, the copy menu and the badge are rebuilt on a language change alone, not on
    // each changed signal.
    if (m_titledLanguage != m_viewModel.language()) {
        m_titledLanguage = m_viewModel.language();
        retitle();
        rebuildBadge();
    }
    const bool presenting = m_viewModel.activePresentationFrameIndex().has_value();
    m_sidebarToggle->setActive(m_viewModel.showLeftSidebar());
    m_present->setActive(presenting);
    m_present->setText(presenting ? q(m_viewModel.t("Stop Slides", "Sunumu Bitir"))
                                  : q(m_viewModel.t("Present", "Sunum")));
    m_mermaid->setActive(m_viewModel.showRightDrawer() && m_viewModel.inspectorTab() == CanvasInspectorTab::mermaid);
    m_inspectorToggle->setActive(m_viewModel.showRightDrawer());
    // While the user types, a refill could replace the text and move the cursor. A switch to
    // another board overrides that, since the field would otherwise show the old board's title.
    if (m_titleBoard != m_viewModel.engine().board.id || !m_titleField->hasFocus()) {
        refillTitle();
    }
}

void CanvasStudioHeader::refillTitle() {
    m_titleBoard = m_viewModel.engine().board.id;
    const QString title = q(m_viewModel.engine().board.title);
    // setText moves the cursor to the end and drops the undo history, so it is skipped when the
    // text already matches.
    if (m_titleField->text() != title) {
        m_titleField->setText(title);
    }
    if (!m_titleField->hasFocus()) {
        m_titleField->setCursorPosition(0); // a title wider than the field shows its start
    }
}

bool CanvasStudioHeader::eventFilter(QObject* watched, QEvent* event) {
    // Catches up on title changes that refresh skipped while the field had focus. The event is
    // then passed on, so the field still handles losing focus.
    if (watched == m_titleField && event->type() == QEvent::FocusOut) {
        refillTitle();
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the texts that depend on the language alone. The present button's label also depends on
// whether slides are running, so refresh sets it.
void CanvasStudioHeader::retitle() {
    const auto tip = [this](QWidget* control, std::string_view en, std::string_view tr) {
        control->setToolTip(q(m_viewModel.t(en, tr)));
    };
    tip(m_sidebarToggle, "Toggle Boards & Shapes Sidebar", "Pano ve Şekil Kenar Çubuğunu Aç/Kapat");
    tip(m_present, "Present Group Frames as slides", "Çerçeveleri slayt olarak sun");
    tip(m_copy, "Copy diagram as SVG or PNG", "Diyagramı SVG veya PNG olarak kopyala");
    tip(m_mermaid, "Open Live Mermaid Split Editor", "Canlı Mermaid Editörünü Aç");
    tip(m_settings, "Settings, Theme & Logs", "Ayarlar, Tema ve Loglar");
    tip(m_inspectorToggle, "Toggle Inspector & Mermaid Drawer", "Denetçi ve Mermaid Panelini Aç/Kapat");
    m_titleField->setPlaceholderText(q(m_viewModel.t("Board Title", "Pano Başlığı")));
    m_copy->setIcon(QIcon(VornSymbols::pixmap("doc.on.clipboard", 13, G::textPrimary(), devicePixelRatioF())));
    m_copy->setIconSize(QSize(13, 13));

    // Clearing deletes the menu's own actions along with their connections. Without it, a second
    // language would leave four entries instead of two.
    m_copyMenu->clear();
    connect(m_copyMenu->addAction(q(m_viewModel.t("Copy Editable SVG", "Düzenlenebilir SVG Kopyala"))),
            &QAction::triggered, this, [this] { m_viewModel.copySVGToClipboard(true); });
    connect(m_copyMenu->addAction(q(m_viewModel.t("Copy 2× PNG Image", "2× PNG Görsel Kopyala"))),
            &QAction::triggered, this, [this] { m_viewModel.copyPNGToClipboard(2, true); });
}

// Deleting the old badge also takes it out of the brand row. It was the last item there, so
// appending the new one puts it back in the same place.
void CanvasStudioHeader::rebuildBadge() {
    // The badge takes its language when it is made.
    delete m_badge;
    m_badge = new VornVersionBadgeButton("Slatehaven", VornAppVersion::current("1.0.0", "100"),
                                         &m_viewModel.logger(), VornProductPalette::deepIndigo,
                                         m_viewModel.language(), false, true, this);
    m_badge->setObjectName(QStringLiteral("versionBadge"));
    m_brand->addWidget(m_badge);
}
