/*
 * Builds the studio's main window content and keeps it in step with the view model. A background
 * lies under a column of header, last-action banner and work area, and the work area sets the
 * canvas between two sliding side panels. Every change signal leads to refresh(), which hands new
 * targets to the panel and toast motions; their callbacks then resize the columns or place the
 * toast. Focus is moved to the canvas before a panel is hidden, so that single-key shortcuts do
 * not end up in a text field.
 */
#include "Slatehaven/Studio/MainCanvasStudioView.h"

#include "Slatehaven/Canvas/InfiniteCanvasView.h"
#include "Slatehaven/Studio/CanvasKeyboardShortcutCatcher.h"
#include "Slatehaven/Studio/CanvasPanelMotion.h"
#include "Slatehaven/Studio/CanvasStudioHeader.h"
#include "Slatehaven/Studio/CanvasStudioOverlays.h"
#include "Slatehaven/Studio/CanvasToolPaletteView.h"
#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"
#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"
#include "Slatehaven/Studio/Panels/CanvasSidebarView.h"
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornDesktopSettings.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornToastBanner.h"

#include <QDialog>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int toastBottomGap = 22;
constexpr int paletteTopGap = 12;
constexpr int slideBarBottomGap = 18;

// The length is passed along because a string_view need not end in a null character.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A 1 px line in borderSubtle; vertical unless told otherwise.
class Divider final : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr) : QWidget(parent) {
        if (orientation == Qt::Vertical) {
            setFixedWidth(1);
        } else {
            setFixedHeight(1);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), VornGlassTokens::borderSubtle());
    }
};

// A column whose width follows a panel's progress while its content keeps its own width,
// pinned to the edge the panel slides from: the content is clipped, never squeezed.
class SlidingColumn final : public QWidget {
public:
    SlidingColumn(QWidget* content, Qt::Edge pinnedTo, QWidget* parent) : QWidget(parent), m_content(content), m_edge(pinnedTo) {
        content->setParent(this);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // Starts fully open; the owner sets the real progress once its motion exists.
        setProgress(1);
    }
    void setProgress(double progress) {
        // The content's minimum size hint counts as its full width: with 300 and a progress of 0.5
        // the column is 150 wide.
        setFixedWidth(static_cast<int>(std::lround(progress * m_content->minimumSizeHint().width())));
        // At zero the column is hidden as well, so its controls leave the tab chain instead of
        // staying reachable at no width.
        setVisible(progress > 0);
        // Called directly because setting an unchanged width sends no resize event, and a hidden
        // widget gets its resize event only when it is shown.
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place() {
        const int full = m_content->minimumSizeHint().width();
        // A content 300 wide in a column of 150 is put at x = -150 when pinned right, so its right
        // half shows. Pinned left it stays at 0 and its left half shows.
        const int x = m_edge == Qt::RightEdge ? width() - full : 0;
        m_content->setGeometry(x, 0, full, height());
    }

    QWidget* m_content;
    Qt::Edge m_edge;
};

// The canvas filling the area, the palette centred 12 below its top, the slide bar centred 18
// above its bottom; both re-placed whenever they or the area change size.
class CanvasStack final : public QWidget {
public:
    CanvasStack(QWidget* parent) : QWidget(parent) {}
    void setLayers(QWidget* canvas, CanvasToolPaletteView* palette, QWidget* slideBar) {
        m_canvas = canvas;
        m_palette = palette;
        m_slideBar = slideBar;
        // The palette and the slide bar can change size on their own, without the area being
        // resized, so their events are watched too.
        palette->installEventFilter(this);
        slideBar->installEventFilter(this);
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Show and LayoutRequest matter for the slide bar, which is hidden at times and whose size
        // hint can change with its content.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            place();
        }
        // The event is passed on, since this filter only observes and must not swallow it.
        return QWidget::eventFilter(watched, event);
    }

private:
    void place() {
        // A resize can arrive before setLayers() has supplied the widgets.
        if (m_canvas == nullptr) {
            return;
        }
        m_canvas->setGeometry(rect());
        // Two rows where one does not fit; still too narrow, pinned 12 from the left so the tools stay in reach.
        m_palette->setWrapped(m_palette->singleRowWidth() > width() - 2 * paletteTopGap);
        // Read after setWrapped(), since wrapping can change the size that the centring needs.
        const QSize palette = m_palette->size();
        // For an area 400 wide and a palette of 390, centring gives 5, so the lower limit of 12
        // applies. With an area of 800 it is centred at 205.
        m_palette->move(std::max(paletteTopGap, (width() - palette.width()) / 2), paletteTopGap);
        const QSize bar = m_slideBar->sizeHint();
        m_slideBar->setGeometry((width() - bar.width()) / 2, height() - slideBarBottomGap - bar.height(), bar.width(),
                                bar.height());
    }

    QWidget* m_canvas = nullptr;
    CanvasToolPaletteView* m_palette = nullptr;
    QWidget* m_slideBar = nullptr;
};

} // namespace

// The order of construction matters. The work area comes before the motions, whose callbacks write
// into its columns, and the first refresh() comes last because it uses nearly every member. The
// view model and the clock are held by reference and must outlive the view; without settings of
// its own the view uses the system's.
MainCanvasStudioView::MainCanvasStudioView(CanvasStudioViewModel& viewModel, QColor accent, VornScheduler& clock,
                                           QWidget* parent, VornDesktopSettings* settings)
    : QWidget(parent), m_viewModel(viewModel), m_accent(std::move(accent)), m_clock(clock),
      m_settings(settings != nullptr ? *settings : VornDesktopSettings::system()) {
    setObjectName(QStringLiteral("mainCanvasStudioView"));
    // Created before the column, and later siblings are stacked above earlier ones, so it stays
    // behind the content.
    m_background = new VornGroundBackground(
        VornBackdropConfiguration{.palette = VornProductPalette::deepIndigo,
                                  .atmosphere = VornBackgroundAtmosphere::automatic,
                                  .motion = VornBackgroundMotion::oceanDrift,
                                  .intensity = 1.0,
                                  .showGrain = false,
                                  .focalShift = {0, 0}},
        this, &m_clock, &m_settings);

    m_column = new QWidget(this);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerBar = new VornUnifiedHeaderBar(m_column, 52, 14, 8);
    m_header = new CanvasStudioHeader(m_viewModel, m_accent, m_headerBar);
    m_headerBar->contentLayout()->addWidget(m_header, 1);
    column->addWidget(m_headerBar);
    column->addWidget(new Divider(Qt::Horizontal, m_column));
    m_banner = new CanvasLastActionBanner(m_viewModel, m_column);
    m_bannerDivider = new Divider(Qt::Horizontal, m_column);
    column->addWidget(m_banner);
    column->addWidget(m_bannerDivider);
    column->addWidget(buildWorkArea(), 1);

    // A child of the view and not of the column, so no layout moves it and it can float over
    // everything else.
    m_toast = new VornToastBanner(QString(), false, this);
    auto* fade = new QGraphicsOpacityEffect(m_toast);
    // The toast takes ownership of the effect, and placeToast() fetches it from there to set the
    // opacity.
    m_toast->setGraphicsEffect(fade);
    m_toast->hide();

    // Each motion starts at 1 or 0 to match the view model's present state, so a panel that is
    // already open does not begin closed.
    const bool toastShown = m_viewModel.toastMessage().has_value();
    m_sidebarMotion = new CanvasPanelMotion(m_clock, m_settings, m_viewModel.showLeftSidebar() ? 1 : 0,
                                            [this](double p) { static_cast<SlidingColumn*>(m_sidebarColumn)->setProgress(p); },
                                            this);
    m_drawerMotion = new CanvasPanelMotion(m_clock, m_settings, m_viewModel.showRightDrawer() ? 1 : 0,
                                           [this](double p) { static_cast<SlidingColumn*>(m_drawerColumn)->setProgress(p); },
                                           this);
    m_toastMotion = new CanvasPanelMotion(m_clock, m_settings, toastShown ? 1 : 0, [this](double) { placeToast(); }, this);
    // The columns were built fully open, so a panel that starts closed has to be brought to 0
    // here.
    static_cast<SlidingColumn*>(m_sidebarColumn)->setProgress(m_sidebarMotion->progress());
    static_cast<SlidingColumn*>(m_drawerColumn)->setProgress(m_drawerMotion->progress());

    m_catcher = new CanvasKeyboardShortcutCatcher(m_viewModel, this, m_canvas);
    // Connected only when all widgets and motions exist, because refresh() uses them without null
    // checks.
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, &MainCanvasStudioView::refresh);
    refresh();
}

MainCanvasStudioView::~MainCanvasStudioView() {
    // The sheet's parent is the window, so it would not be destroyed along with this view,
    // although its connection and content depend on the same view model. Deleting a null pointer
    // does nothing.
    delete m_sheet;
}

// Lays out sidebar, canvas and drawer in a row and stores the widgets that the constructor and
// refresh() use later. It needs m_column to exist already.
QWidget* MainCanvasStudioView::buildWorkArea() {
    auto* area = new QWidget(m_column);
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Made without a parent because the SlidingColumn below adopts it.
    auto* sidebarContent = new QWidget;
    auto* sidebarRow = new QHBoxLayout(sidebarContent);
    sidebarRow->setContentsMargins(0, 0, 0, 0);
    sidebarRow->setSpacing(0);
    m_sidebar = new CanvasSidebarView(m_viewModel, sidebarContent);
    // The fixed width also fixes the content's minimum size hint, from which SlidingColumn derives
    // both the column width and the clipping.
    m_sidebar->setFixedWidth(CanvasSidebarView::width);
    sidebarRow->addWidget(m_sidebar);
    sidebarRow->addWidget(new Divider(Qt::Vertical, sidebarContent));
    // Pinned right, the divider at the content's right end stays next to the canvas while the
    // sidebar opens. The drawer mirrors this, with its divider first and the left edge pinned.
    m_sidebarColumn = new SlidingColumn(sidebarContent, Qt::RightEdge, area);
    row->addWidget(m_sidebarColumn);

    auto* stack = new CanvasStack(area);
    m_canvasStack = stack;
    m_canvas = new InfiniteCanvasView(m_viewModel, m_clock, stack);
    m_palette = new CanvasToolPaletteView(m_viewModel, m_accent, stack);
    m_slideBar = new CanvasSlideBar(m_viewModel, m_accent, stack);
    // Needs all three widgets, and places them for the first time.
    stack->setLayers(m_canvas, m_palette, m_slideBar);
    // Only the canvas stretches, so it gains the width that a closing panel gives up.
    row->addWidget(stack, 1);

    auto* drawerContent = new QWidget;
    auto* drawerRow = new QHBoxLayout(drawerContent);
    drawerRow->setContentsMargins(0, 0, 0, 0);
    drawerRow->setSpacing(0);
    drawerRow->addWidget(new Divider(Qt::Vertical, drawerContent));
    m_drawer = new CanvasInspectorDrawerView(m_viewModel, m_accent, drawerContent);
    m_drawer->setFixedWidth(CanvasInspectorDrawerView::width);
    // When the drawer lets go of the focus, the canvas takes it, so the keyboard goes on working
    // on the board.
    m_drawer->onFocusDropped = [this] { m_canvas->setFocus(Qt::OtherFocusReason); };
    drawerRow->addWidget(m_drawer);
    m_drawerColumn = new SlidingColumn(drawerContent, Qt::LeftEdge, area);
    row->addWidget(m_drawerColumn);
    return area;
}

void MainCanvasStudioView::placeMenuBar(QMenuBar* bar) {
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; }"));
    vornPlaceMenuBar(bar, m_headerBar);
}

// Runs on every change of the view model, whatever changed, so each step sets a state outright and
// can be repeated. Focus is taken out of a panel before the step that starts to hide it.
void MainCanvasStudioView::refresh() {
    if (!m_viewModel.showLeftSidebar()) {
        takeFocusFrom(m_sidebarColumn);
    }
    if (!m_viewModel.showRightDrawer()) {
        takeFocusFrom(m_drawerColumn);
    }
    // This only sets the target. The column's width follows through the callback given to the
    // motion.
    m_sidebarMotion->setShown(m_viewModel.showLeftSidebar());
    m_drawerMotion->setShown(m_viewModel.showRightDrawer());

    const bool bannerShown = m_viewModel.lastActionMessage().has_value();
    if (!bannerShown) {
        takeFocusFrom(m_banner);
    }
    m_banner->setVisible(bannerShown);
    // The divider goes with the banner, or a second line would remain under the header.
    m_bannerDivider->setVisible(bannerShown);
    if (bannerShown) {
        m_banner->refresh();
    }

    const bool presenting = m_viewModel.activePresentationFrameIndex().has_value();
    if (!presenting) {
        takeFocusFrom(m_slideBar);
    }
    m_slideBar->setVisible(presenting);
    if (presenting) {
        m_slideBar->refresh();
        // Brings the bar above its siblings in the stack, the canvas and the palette.
        m_slideBar->raise();
    }
    // After the slide bar, which the toast keeps clear of.
    if (const auto& message = m_viewModel.toastMessage()) {
        // The text is set only while there is a message. Once it is cleared, the toast keeps its
        // last words while it fades out.
        m_toast->setMessage(q(*message), m_viewModel.toastIsError());
    }
    m_toastMotion->setShown(m_viewModel.toastMessage().has_value());
    // Placed here as well as by the motion, because a new text or the slide bar can move the toast
    // while its progress stands still.
    placeToast();
    syncSettingsSheet();
}

void MainCanvasStudioView::takeFocusFrom(QWidget* panel) {
    // Left to Qt, the focus of a hidden widget goes to the next one in the tab chain: the board
    // title, where the next single key would rename the board.
    const QWidget* focus = window()->focusWidget();
    // The window's own focus widget is asked, which is known even while the window is inactive.
    // Focus that lies outside the panel is left alone.
    if (focus != nullptr && panel->isAncestorOf(focus)) {
        m_canvas->setFocus(Qt::OtherFocusReason);
    }
}

// Derives the toast's whole state from the motion's progress and the current sizes. It is
// therefore called for each progress step, each refresh and each resize.
void MainCanvasStudioView::placeToast() {
    const double progress = m_toastMotion->progress();
    m_toast->setVisible(progress > 0);
    if (progress <= 0) {
        return;
    }
    const QSize size = m_toast->sizeHint();
    int shownY = height() - toastBottomGap - size.height();
    // isHidden() reads the bar's own flag, so the answer is right even before the window is shown,
    // when isVisible() would be false.
    if (!m_slideBar->isHidden()) {
        // Both would sit at the bottom edge; the toast goes above the slide bar so neither hides the
        // other. The canvas reaches the view's bottom, so the bar's top follows from the view alone.
        const int barTop = height() - slideBarBottomGap - m_slideBar->sizeHint().height();
        // In a view 800 high with a bar of 40, barTop is 742. A toast of 36 would stand at 742
        // without the bar; with it, it moves up to 742 - 11 - 36 = 695.
        shownY = std::min(shownY, barTop - toastBottomGap / 2 - size.height());
    }
    // Enters from (and leaves to) the bottom edge while fading.
    const int y = static_cast<int>(std::lround(height() + (shownY - height()) * progress));
    // With a height of 800 and shownY of 742, a progress of 0.5 gives y = 771. Near 0 the toast
    // lies just below the view, and at 1 it stands at shownY.
    m_toast->setGeometry((width() - size.width()) / 2, y, size.width(), size.height());
    static_cast<QGraphicsOpacityEffect*>(m_toast->graphicsEffect())->setOpacity(progress);
    m_toast->raise();
}

// Brings the dialog in line with the view model's flag: opens one when it is wanted and missing,
// closes it when it is no longer wanted, and otherwise only updates the title.
void MainCanvasStudioView::syncSettingsSheet() {
    const bool wanted = m_viewModel.showSettingsSheet();
    if (wanted && m_sheet == nullptr) {
        // A fresh sheet each time, so its tab starts again on Preferences.
        auto* sheet = new QDialog(window());
        sheet->setObjectName(QStringLiteral("settingsSheet"));
        sheet->setWindowModality(Qt::WindowModal);
        // The dialog frees itself when closed, so the closing branch below just calls close() and
        // deletes nothing.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new CanvasSettingsSheetView(m_viewModel, sheet);
        content->setMinimumSize(CanvasSettingsSheetView::minimumContentWidth,
                                CanvasSettingsSheetView::minimumContentHeight);
        layout->addWidget(content);
        connect(sheet, &QDialog::finished, this, [this] {
            // The user can close the dialog without the view model knowing, so the flag is cleared
            // here. If the flag is already false, the close came from the view model and nothing
            // needs writing.
            if (m_viewModel.showSettingsSheet()) {
                m_viewModel.setShowSettingsSheet(false);
            }
        });
        // Stored before the dialog opens, so a refresh that runs meanwhile finds it and does not
        // create a second one.
        m_sheet = sheet;
        // open() returns at once, so refresh() is not held up as it would be by exec().
        sheet->open();
    } else if (!wanted && m_sheet != nullptr) {
        QDialog* sheet = m_sheet;
        // Cleared before close(), which can emit finished and lead back here through a change
        // signal. A nested call then finds no sheet to close.
        m_sheet = nullptr;
        sheet->close();
    }
    if (m_sheet != nullptr) {
        // The language can change from inside the sheet.
        m_sheet->setWindowTitle(q(m_viewModel.t("Settings", "Ayarlar")));
    }
}

void MainCanvasStudioView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Background and column sit in no layout of this view, so both are sized by hand. The toast
    // depends on width and height and is placed again too.
    m_background->setGeometry(rect());
    m_column->setGeometry(rect());
    placeToast();
}

void MainCanvasStudioView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Tried at each show, because the provider is looked up from this widget and may not be found
    // on an earlier attempt.
    followTitlebarMetrics();
    // Without a focus widget the window's activation would hand the focus to the first field in
    // the tab chain, the board title, and the first single-key shortcut would rename the board.
    if (window()->focusWidget() == nullptr) {
        m_canvas->setFocus(Qt::OtherFocusReason);
    }
}

void MainCanvasStudioView::followTitlebarMetrics() {
    // Keeps later shows from connecting the header a second time. The flag is set only once a
    // provider is found, so until then each show tries again.
    if (m_metricsConnected) {
        return;
    }
    if (VornTitlebarMetricsProvider* provider = VornTitlebarMetricsProvider::of(this)) {
        m_metricsConnected = true;
        // The signal reports later changes only, so the current metrics are applied once by hand.
        m_headerBar->apply(provider->metrics());
        // With the header bar as the receiver, Qt drops the connection when either side is
        // destroyed.
        connect(provider, &VornTitlebarMetricsProvider::metricsChanged, m_headerBar, &VornUnifiedHeaderBar::apply);
    }
}
