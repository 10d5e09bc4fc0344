/*
 * Keeps a tray icon in step with the view model and turns clicks on it into a popover, a menu or
 * the studio window. Board and language changes arrive as queued signals that end in
 * renderStatusItem(), which makes the icon when there is none and then sets its tooltip. The board
 * entries of the menu change the view model first and then go through openStudio(), which hides
 * the popover before it runs the callback given at construction. The icon uses the context menu
 * without owning it, so the icon has to go first on destruction.
 */
#include "Slatehaven/Studio/MenuBarCanvasController.h"

#include "Slatehaven/Studio/Panels/MenuBarCanvasPopoverView.h"
#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"
#include "VornKit/Chrome/VornFloatingPanel.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace {

// The first opening replaces the height with the content's own.
constexpr QSize popoverSize{MenuBarCanvasPopoverView::width, 160};

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The tray glyph: a looping stroke in the studio's accent, the same in light and dark panels.
QIcon trayIcon() {
    // An icon of this name in the desktop's theme wins; the drawing below is the fallback.
    QIcon icon = QIcon::fromTheme(QStringLiteral("com.tessarine.slatehaven"));
    if (!icon.isNull()) {
        return icon;
    }
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(8, 44);
    path.cubicTo(18, 8, 30, 8, 30, 30);
    path.cubicTo(30, 52, 44, 52, 56, 20);
    painter.setPen(QPen(QColor::fromRgbF(0.49f, 0.64f, 1.0f), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    // Ending the painter releases the pixmap, so the icon takes the finished drawing and not one
    // still being painted.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

MenuBarCanvasController::MenuBarCanvasController(CanvasStudioViewModel& viewModel,
                                                 std::function<void()> onOpenStudio, QObject* parent)
    : QObject(parent), m_viewModel(viewModel), m_onOpenStudio(std::move(onOpenStudio)),
      m_popover(std::make_unique<VornFloatingPanelController>(popoverSize, true, [] {})),
      m_contextMenu(std::make_unique<QMenu>()) {
    // The titles are fixed when the entries are made, so building again just before opening picks
    // up the language then in force.
    connect(m_contextMenu.get(), &QMenu::aboutToShow, this, &MenuBarCanvasController::rebuildContextMenu);
    rebuildContextMenu();
    ensureStatusItem();
    // Queued, so the tooltip is read at a later event-loop turn, after the code that emitted the
    // signal has returned. The connections are kept for tearDown().
    m_cancellables.push_back(connect(&m_viewModel, &CanvasStudioViewModel::boardsChanged, this,
                                     &MenuBarCanvasController::renderStatusItem, Qt::QueuedConnection));
    m_cancellables.push_back(connect(&m_viewModel, &CanvasStudioViewModel::languageChanged, this,
                                     &MenuBarCanvasController::renderStatusItem, Qt::QueuedConnection));
    renderStatusItem();
}

MenuBarCanvasController::~MenuBarCanvasController() { tearDown(); }

// Makes the icon on the first call and only shows it on later ones. m_statusItem is a QPointer, so
// it turns null when the icon is deleted.
void MenuBarCanvasController::ensureStatusItem() {
    if (m_statusItem) {
        m_statusItem->show();
        return;
    }
    m_statusItem = new QSystemTrayIcon(trayIcon(), this);
    m_statusItem->setContextMenu(m_contextMenu.get());
    // Trigger is a plain click. On Context the icon opens its menu by itself, and hiding the
    // popover keeps the two from being up together.
    connect(m_statusItem, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            handleStatusButtonClick();
        } else if (reason == QSystemTrayIcon::Context) {
            m_popover->hide();
        }
    });
    m_statusItem->show();
}

// With three boards and an active one titled "Plan", the English text is "Slatehaven · Plan (3
// boards)".
std::string MenuBarCanvasController::tooltip() const {
    return "Slatehaven · " + m_viewModel.activeBoard().title + " (" + std::to_string(m_viewModel.boards().size()) +
           " " + vornText("boards", "pano", m_viewModel.language()) + ")";
}

void MenuBarCanvasController::renderStatusItem() {
    ensureStatusItem();
    m_statusItem->setToolTip(qs(tooltip()));
}

void MenuBarCanvasController::handleStatusButtonClick() {
    if (m_popover->isVisible()) {
        m_popover->hide();
        return;
    }
    std::optional<QRectF> anchor;
    // Where the tray reports no usable rectangle for the icon, the popover is anchored to a 1 by 1
    // one at the mouse pointer.
    if (m_statusItem && m_statusItem->geometry().isValid() && !m_statusItem->geometry().isEmpty()) {
        anchor = QRectF(m_statusItem->geometry());
    } else {
        anchor = QRectF(QCursor::pos(), QSizeF(1, 1));
    }
    auto content = std::make_unique<MenuBarCanvasPopoverView>(m_viewModel);
    content->onOpenStudio = [this] { openStudio(); };
    // The popover takes the content's own height at its fixed width.
    m_popover->setSize(QSize(MenuBarCanvasPopoverView::width, content->sizeHint().height()));
    // The factory moves the content out of the local pointer by reference, so it is good only
    // during this call and for one use; a second run would return null. The height therefore had
    // to be read before.
    m_popover->show(false, anchor, [&content]() -> std::unique_ptr<QWidget> { return std::move(content); });
}

void MenuBarCanvasController::openStudio() {
    m_popover->hide();
    if (m_onOpenStudio) {
        m_onOpenStudio();
    }
}

void MenuBarCanvasController::rebuildContextMenu() {
    QMenu* menu = m_contextMenu.get();
    menu->clear();
    menu->addAction(qs(m_viewModel.t("New Blank Board", "Yeni Boş Pano")), this, [this] {
        m_viewModel.createBlankBoard(std::nullopt);
        openStudio();
    });
    menu->addAction(qs(m_viewModel.t("New from Mermaid Clipboard", "Panodaki Mermaid'den Oluştur")), this, [this] {
        m_viewModel.createBoardFromClipboardMermaid();
        openStudio();
    });
    QMenu* templates = menu->addMenu(qs(m_viewModel.t("New from Template", "Şablondan Oluştur")));
    for (const auto& [kind, slug] : VornEnumTraits<CanvasTemplateKind>::cases) {
        // Each action keeps its own copy of the kind for when it is chosen, long after the loop
        // has ended.
        const CanvasTemplateKind chosen = kind;
        templates->addAction(qs(localizedTitle(kind, m_viewModel.language())), this, [this, chosen] {
            m_viewModel.createBoardFromTemplate(chosen);
            openStudio();
        });
    }
    menu->addSeparator();
    menu->addAction(qs(m_viewModel.t("Open Slatehaven Studio", "Slatehaven Stüdyoyu Aç")), this,
                    [this] { openStudio(); });
    menu->addAction(qs(m_viewModel.t("Quit Slatehaven", "Slatehaven'tan Çık")), QKeySequence(Qt::CTRL | Qt::Key_Q),
                    [] { QCoreApplication::quit(); });
}

// Can run more than once: the destructor calls it again after an explicit call, and by then the
// connection list is empty and m_statusItem is null.
void MenuBarCanvasController::tearDown() {
    if (m_popover) {
        m_popover->hide();
    }
    for (const QMetaObject::Connection& connection : m_cancellables) {
        disconnect(connection);
    }
    m_cancellables.clear();
    if (m_statusItem) {
        m_statusItem->hide();
        // Deleted here and not left to the QObject parent, which would delete it only after the
        // members, the menu it points to among them, were gone.
        delete m_statusItem;
    }
}
