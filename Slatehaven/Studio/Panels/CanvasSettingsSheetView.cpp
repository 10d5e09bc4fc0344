/*
 * Builds the settings sheet: a header with a tab picker and a close button over a stack of two
 * pages, the preferences and the version log. The controls write straight to the view model, whose
 * changed() schedules a refresh; that sets the controls to the stored values, or rebuilds header
 * and pages when the language is a new one. The selected tab lives in a state object of its own,
 * which is replaced when the sheet goes from shown to hidden. showTab() and refreshValues() use
 * the widgets that rebuild() makes, so the constructor ends with rebuild().
 */
#include "Slatehaven/Studio/Panels/CanvasSettingsSheetView.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorControls.h"
#include "Slatehaven/Studio/Panels/CanvasPanelPieces.h"
#include "VornKit/Chrome/VornLanguagePicker.h"
#include "VornKit/Chrome/VornVersionAndLogsView.h"
#include "VornKit/Design/VornBrandMark.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGroundBackground.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>

#include <cmath>

namespace {

using Tab = CanvasSettingsSheetState::Tab;

// The header's close control: the filled cross in textSecondary.
class SheetCloseButton final : public QAbstractButton {
public:
    explicit SheetCloseButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = isDown() || underMouse() ? VornGlassTokens::textPrimary() : VornGlassTokens::textSecondary();
        // The inset of 3 leaves 18 by 18 for the symbol, and a ring radius of 12, half the
        // button's side, makes the focus ring round.
        VornSymbols::paint(painter, QRectF(rect()).adjusted(3, 3, -3, -3), "xmark.circle.fill", ink);
        vornPaintFocusRing(painter, *this, 12);
    }
};

QWidget* cardHeading(const std::string& symbol, const QString& title, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(new VornSymbolView(symbol, 15, studioAccent(), row));
    layout->addWidget(makeStudioLabel(title, vornFont(VornTextStyle::headline), studioAccent(), row));
    layout->addStretch(1);
    return row;
}

// A row label, a spacer and the control at its own width.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(makeStudioLabel(label, vornFont(VornTextStyle::subheadline), VornGlassTokens::textPrimary(), row));
    layout->addStretch(1);
    // The pickers are made without a parent; from here on the row owns them.
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

// At least `least` wide; longer labels (Turkish) widen the picker rather than being cut or set in a
// smaller type than the English ones. Measured in the picker's own label font (12.5 pt medium).
int segmentedWidth(const std::vector<std::string>& titles, int least) {
    const QFontMetricsF metrics(vornFont(12.5, QFont::Medium));
    double widest = 0;
    for (const std::string& title : titles) {
        widest = std::max(widest, metrics.horizontalAdvance(qstr(title)));
    }
    const double count = static_cast<double>(titles.size());
    // Each segment gets the widest title plus 14, with 4 between neighbours. Three titles, the
    // widest 70, need (70 + 14) * 3 + 4 * 2 = 260 and exceed a `least` of 240; with a widest of 60
    // the sum is 230 and `least` wins. An empty list also gives `least`.
    return std::max(least, static_cast<int>(std::ceil((widest + 14) * count + 4 * (count - 1))));
}

CanvasInspectorSwitch* settingsSwitch(const QString& title, const char* name, QWidget* parent) {
    auto* toggle = new CanvasInspectorSwitch(title, studioAccent(), parent);
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setFont(vornFont(VornTextStyle::subheadline));
    return toggle;
}

} // namespace

CanvasSettingsSheetView::CanvasSettingsSheetView(CanvasStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(viewModel), m_state(std::make_unique<CanvasSettingsSheetState>()),
      m_background(new VornGroundBackground({}, this)) {
    setObjectName(QStringLiteral("settingsSheet"));
    setMinimumSize(minimumContentWidth, minimumContentHeight);
    setFocusPolicy(Qt::StrongFocus);
    // Kept behind the other children. It is not in the layout, so resizeEvent() and showEvent()
    // give it its size.
    m_background->lower();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The rule under the header stays; header and pages are rebuilt for a new language.
    m_column->addWidget(makeStudioDivider(this));
    // The last flag seen. changed() is emitted for other changes too, so only the comparison with
    // this value tells that the sheet has just been closed.
    m_sheetFlag = m_viewModel.showSettingsSheet();
    connect(m_state.get(), &CanvasSettingsSheetState::changed, this, &CanvasSettingsSheetView::showTab);
    connect(&m_viewModel, &CanvasStudioViewModel::changed, this, [this] {
        // Closing ends this presentation's state; the next one starts on the preferences.
        const bool shown = m_viewModel.showSettingsSheet();
        if (m_sheetFlag && !shown) {
            startFresh();
        }
        m_sheetFlag = shown;
        // Several changes in one event-loop turn end in a single refresh. It runs after the
        // control that caused the change has finished its own signal.
        m_refresh.schedule();
    });
    rebuild();
}

CanvasSettingsSheetView::~CanvasSettingsSheetView() = default;

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// showTab() passes the list to the version page as its fallback.
const std::vector<VornReleaseLogRecord>& CanvasSettingsSheetView::defaultReleases() {
    static const std::vector<VornReleaseLogRecord> releases = [] {
        VornReleaseLogRecord record;
        record.timestamp = "2026-11-22T14:00:00Z";
        record.app = "Slatehaven";
        record.fromVersion = "0.0.0";
        record.toVersion = "1.0.0";
        record.fromBuild = 0;
        record.toBuild = 100;
        record.bumpKind = "major";
        record.section = "Added";
        record.summary = "Initial production release of Slatehaven (Deep Indigo Glass).";
        record.details = {
            "120Hz infinite vector canvas with 13 node shapes, smart connection ports, magnetic snap guides, "
            "align/distribute, Z-order, and Undo/Redo stack.",
            "Bi-directional Mermaid <-> Canvas codec supporting flowchart TD/LR, mindmap, and erDiagram.",
            "Sugiyama-style hierarchical, Radial Mind Map, and Grid Tidy auto-layout engines + 5 rich built-in "
            "templates.",
            "Dependency-free editable SVG exporter, high-resolution PNG exporter (1x, 2x, 3x), vector PDF exporter, "
            "and project persistence as .slatehaven.json files.",
            "Menu-bar tray utility, slatehaven:// automation URLs, and integration with the Tessarine suite command "
            "bus and live telemetry.",
        };
        record.gitCommit = "";
        return std::vector<VornReleaseLogRecord>{record};
    }();
    return releases;
}

// Cuts toward zero, so 8.9 reads "8 pt". The check has to come before the cast, because turning an
// infinite, NaN or far too large double into an integer is undefined.
std::string CanvasSettingsSheetView::toleranceText(double tolerance) {
    // Only a hand-edited file can hold a value this far out; it is not worth a number.
    if (!std::isfinite(tolerance) || std::abs(tolerance) >= 1e6) {
        return "— pt";
    }
    return std::to_string(static_cast<long long>(std::trunc(tolerance))) + " pt";
}

// Only lowers the view model's flag; the sheet does not hide itself. The button and Escape both
// come through here, so the flag and the state behind it follow either way of closing.
void CanvasSettingsSheetView::closeSheet() { m_viewModel.setShowSettingsSheet(false); }

// The old state takes its connection with it, so the new one has to be connected again. A new
// state emits nothing for the tab it starts on, which is why showTab() is called by hand.
void CanvasSettingsSheetView::startFresh() {
    m_state = std::make_unique<CanvasSettingsSheetState>();
    connect(m_state.get(), &CanvasSettingsSheetState::changed, this, &CanvasSettingsSheetView::showTab);
    showTab();
}

void CanvasSettingsSheetView::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the sheet. It is accepted so that it does not travel on to the
    // dialog around the sheet; every other key, and Escape with a modifier, takes the usual way.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeSheet();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CanvasSettingsSheetView::resizeEvent(QResizeEvent*) { m_background->setGeometry(rect()); }

void CanvasSettingsSheetView::showEvent(QShowEvent*) {
    m_background->setGeometry(rect());
    // When no control inside has been given the focus, the sheet takes it itself, so that Escape
    // reaches keyPressEvent() from the start.
    if (focusWidget() == nullptr) {
        setFocus(Qt::OtherFocusReason);
    }
}

void CanvasSettingsSheetView::refreshNow() {
    m_refresh.clear();
    // The titles are handed to the controls as finished text when these are built, so a new
    // language needs new controls. rebuild() sets the values itself at its end.
    if (m_builtLanguage != m_viewModel.language()) {
        rebuild();
        return;
    }
    refreshValues();
}

// Replaces header and pages while the sheet, its rule and its tab state stay. The language is
// noted first, so that the next refresh compares with the one these texts are made in.
void CanvasSettingsSheetView::rebuild() {
    m_builtLanguage = m_viewModel.language();
    // Both are null on the first run. Later the old widgets leave the sheet and its layout at once
    // but are deleted only from the event loop, so that a control among them whose handler is
    // still running is not destroyed under it.
    for (QWidget* old : {m_header, static_cast<QWidget*>(m_pages)}) {
        if (old != nullptr) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    // The log page belonged to the stack just given up, so the pointer must not be kept.
    m_versionLogs = nullptr;
    m_header = buildHeader();
    // Index 0 puts the header above the rule; the pages are appended and land below it.
    m_column->insertWidget(0, m_header);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildPreferences());
    m_pages->addWidget(new QWidget(m_pages)); // the version-and-logs page, built when shown
    m_column->addWidget(m_pages, 1);
    // Needs the picker and both pages in place. The state has outlived the rebuild, so a sheet
    // that was on the version tab stays there in the new language.
    showTab();
    refreshValues();
}

QWidget* CanvasSettingsSheetView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    row->addWidget(new VornBrandMark(22, VornBrandMarkStyle::currentApp(), std::nullopt, header));
    auto* title = makeStudioLabel(
        qstr(m_viewModel.t("Slatehaven Settings & Diagnostics", "Slatehaven Ayarlar & Tanılama")),
        vornFont(15, QFont::Bold), Qt::white, header);
    title->setObjectName(QStringLiteral("settingsTitle"));
    row->addWidget(title);
    row->addStretch(1);
    // The order of the titles has to match the order of the Tab cases, because the picker reports
    // no more than an index: 0 is the preferences, 1 the version log.
    m_tabs = new CanvasSegmentedPicker({m_viewModel.t("Preferences", "Tercihler"),
                                        m_viewModel.t("Version & Logs", "Sürüm & Loglar")},
                                       header);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setFixedWidth(240);
    // The choice goes to the state and not to the stack; showTab() follows from the state's
    // changed().
    connect(m_tabs, &CanvasSegmentedPicker::chosen, this,
            [this](int index) { m_state->setSelectedTab(inspectorEnumCase<Tab>(index)); });
    row->addWidget(m_tabs);
    auto* closeButton = new SheetCloseButton(header);
    closeButton->setObjectName(QStringLiteral("settingsClose"));
    closeButton->setAccessibleName(qstr(m_viewModel.t("Close", "Kapat")));
    connect(closeButton, &QAbstractButton::clicked, this, &CanvasSettingsSheetView::closeSheet);
    row->addWidget(closeButton);
    return header;
}

// Lays out and connects the controls but gives them no values; refreshValues() does that
// afterwards. The theme box and the switches are connected through activated and clicked, which Qt
// emits for the user's actions and not for setCurrentIndex() or setChecked(), so filling them in
// saves nothing. The slider's valueChanged has no such distinction and needs a signal blocker.
QWidget* CanvasSettingsSheetView::buildPreferences() {
    const VornLanguage language = m_viewModel.language();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("preferencesPage"));
    // Not a Tab stop of its own (it would show nothing); its controls are, and it scrolls to them.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);

    auto* canvas = new VornGlassCard(16, 14, body);
    canvas->contentLayout()->setSpacing(12);
    canvas->contentLayout()->addWidget(
        cardHeading("square.grid.3x3", qstr(m_viewModel.t("Canvas Defaults", "Tuval Varsayılanları")), canvas));
    m_theme = inspectorEnumPicker<CanvasBoardTheme>(language, nullptr);
    m_theme->setObjectName(QStringLiteral("defaultThemePicker"));
    m_theme->setFixedWidth(220);
    // The choice goes to two places: the settings, as the default, and the board, through
    // setBoardTheme(). The grid style below does the same.
    connect(m_theme, &QComboBox::activated, this, [this](int index) {
        const CanvasBoardTheme theme = inspectorEnumCase<CanvasBoardTheme>(index);
        m_viewModel.updateSettings([theme](CanvasSettings& s) { s.defaultTheme = theme; });
        m_viewModel.setBoardTheme(theme);
    });
    canvas->contentLayout()->addWidget(
        labelledRow(qstr(m_viewModel.t("Default Board Theme", "Varsayılan Pano Teması")), m_theme, canvas));
    const std::vector<std::string> grids = inspectorEnumTitles<CanvasGridStyle>(language);
    m_grid = new CanvasSegmentedPicker(grids);
    m_grid->setObjectName(QStringLiteral("defaultGridPicker"));
    // 240 is the least width; longer titles in the language being built widen the picker.
    m_grid->setFixedWidth(segmentedWidth(grids, 240));
    connect(m_grid, &CanvasSegmentedPicker::chosen, this, [this](int index) {
        const CanvasGridStyle style = inspectorEnumCase<CanvasGridStyle>(index);
        m_viewModel.updateSettings([style](CanvasSettings& s) { s.defaultGridStyle = style; });
        m_viewModel.setBoardGridStyle(style);
    });
    canvas->contentLayout()->addWidget(
        labelledRow(qstr(m_viewModel.t("Default Grid Style", "Varsayılan Izgara Stili")), m_grid, canvas));
    m_snap = settingsSwitch(qstr(m_viewModel.t("Enable Smart Magnetic Snap Guides",
                                               "Akıllı Manyetik Hizalama Kılavuzları")),
                            "snapSwitch", canvas);
    // clicked passes the state after the click, so `on` is already the new value.
    connect(m_snap, &QAbstractButton::clicked, this, [this](bool on) {
        m_viewModel.updateSettings([on](CanvasSettings& s) { s.snapEnabled = on; });
    });
    canvas->contentLayout()->addWidget(m_snap);

    auto* toleranceRow = new QWidget(canvas);
    auto* toleranceLayout = new QHBoxLayout(toleranceRow);
    toleranceLayout->setContentsMargins(0, 0, 0, 0);
    toleranceLayout->setSpacing(10);
    toleranceLayout->addWidget(makeStudioLabel(qstr(m_viewModel.t("Snap Tolerance", "Hizalama Hassasiyeti")),
                                               vornFont(VornTextStyle::subheadline), VornGlassTokens::textPrimary(),
                                               toleranceRow));
    m_tolerance = new QSlider(Qt::Horizontal, toleranceRow);
    m_tolerance->setObjectName(QStringLiteral("toleranceSlider"));
    // Has to come before valueChanged is connected: the new range lifts the slider from 0 to 4,
    // which would otherwise save 4 as the tolerance and reach for a label not made yet.
    // refreshValues() clamps to the same 4 and 16, so the two places must change together.
    m_tolerance->setRange(4, 16);
    m_tolerance->setSingleStep(1);
    m_tolerance->setPageStep(1);
    QPalette tint = m_tolerance->palette();
    tint.setColor(QPalette::Highlight, studioAccent());
    m_tolerance->setPalette(tint);
    // Every value the slider passes through is saved, as it is dragged.
    connect(m_tolerance, &QSlider::valueChanged, this, [this](int value) {
        m_viewModel.updateSettings([value](CanvasSettings& s) { s.snapTolerance = value; });
        // Read back from the settings and not taken from `value`, so the label shows what was
        // stored.
        m_toleranceValue->setText(qstr(toleranceText(m_viewModel.settings().snapTolerance)));
    });
    toleranceLayout->addWidget(m_tolerance, 1);
    m_toleranceValue = makeStudioLabel({}, vornFont(VornTextStyle::caption, QFont::Normal, true),
                                       VornGlassTokens::textSecondary(), toleranceRow);
    m_toleranceValue->setObjectName(QStringLiteral("toleranceValue"));
    // A fixed width keeps the slider's length steady when the text goes from "9 pt" to "10 pt".
    m_toleranceValue->setFixedWidth(44);
    m_toleranceValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    toleranceLayout->addWidget(m_toleranceValue);
    canvas->contentLayout()->addWidget(toleranceRow);
    column->addWidget(canvas);

    auto* app = new VornGlassCard(16, 14, body);
    app->contentLayout()->setSpacing(12);
    app->contentLayout()->addWidget(
        cardHeading("globe", qstr(m_viewModel.t("Language & App Behavior", "Dil ve Uygulama Davranışı")), app));
    m_language = new VornLanguagePicker(language, std::nullopt, false);
    m_language->setObjectName(QStringLiteral("languagePicker"));
    // The picker is not replaced inside its own callback: a change only schedules a refresh, which
    // then finds the language different and rebuilds the sheet.
    m_language->onSelect = [this](VornLanguage chosen) { m_viewModel.setLanguage(chosen); };
    app->contentLayout()->addWidget(
        labelledRow(qstr(m_viewModel.t("Interface Language", "Arayüz Dili")), m_language, app));
    m_launchAtLogin = settingsSwitch(
        qstr(m_viewModel.t("Launch Slatehaven at Login", "Oturum Açılışında Başlat")), "launchAtLoginSwitch", app);
    connect(m_launchAtLogin, &QAbstractButton::clicked, this, [this](bool on) {
        m_viewModel.setLaunchAtLogin(on);
        // A failed change leaves the switch on the state in force.
        refreshValues();
    });
    app->contentLayout()->addWidget(m_launchAtLogin);
    m_menuBarOnly = settingsSwitch(qstr(m_viewModel.t("Start in Menu Bar Only", "Yalnızca Menü Çubuğunda Başlat")),
                                   "menuBarOnlySwitch", app);
    connect(m_menuBarOnly, &QAbstractButton::clicked, this, [this](bool on) {
        m_viewModel.updateSettings([on](CanvasSettings& s) { s.startInMenuBarOnly = on; });
    });
    app->contentLayout()->addWidget(m_menuBarOnly);
    m_hideIcon = settingsSwitch(qstr(m_viewModel.t("Hide Taskbar Icon (Menu Bar Mode)",
                                                   "Görev Çubuğu İkonunu Gizle (Menü Çubuğu Modu)")),
                                "hideTaskbarIconSwitch", app);
    connect(m_hideIcon, &QAbstractButton::clicked, this, [this](bool on) {
        // The setting behind the taskbar label is called hideDockIcon.
        m_viewModel.updateSettings([on](CanvasSettings& s) { s.hideDockIcon = on; });
    });
    app->contentLayout()->addWidget(m_hideIcon);
    column->addWidget(app);
    column->addStretch(1);
    // The scroll area now owns the body and, through it, all the controls above; it gets its own
    // parent when rebuild() adds it to the stack.
    scroll->setWidget(body);
    return scroll;
}

// Brings the picker and the stack to the state's tab, after a choice, a rebuild or a fresh start.
// This cannot go round in a circle: a choice reported back by the picker would name the tab
// already held, which setSelectedTab() ignores.
void CanvasSettingsSheetView::showTab() {
    const Tab tab = m_state->selectedTab();
    m_tabs->setCurrent(inspectorEnumIndex(tab));
    if (tab == Tab::versionLogs) {
        // Built afresh each time it is shown, so it reads the log and the language of that moment.
        QWidget* old = m_pages->widget(1);
        m_versionLogs = new VornVersionAndLogsView(VornVersionAndLogsOptions{
            .appName = "Slatehaven",
            .version = VornAppVersion::current("1.0.0", "100"),
            .logger = &m_viewModel.logger(),
            .palette = VornProductPalette::deepIndigo,
            .language = m_viewModel.language(),
            .fallbackReleases = defaultReleases(),
        });
        m_versionLogs->setObjectName(QStringLiteral("versionLogsPage"));
        // The new page goes in at 1 and pushes the old one to 2, so the preferences keep index 0
        // throughout. There is an old page to take out on the first visit too, the empty one from
        // rebuild(). removeWidget() does not delete it, hence the deleteLater().
        m_pages->insertWidget(1, m_versionLogs);
        m_pages->removeWidget(old);
        old->deleteLater();
    }
    // Set last, after the exchange of pages, which can itself move the stack's current index.
    // Going back to the preferences leaves the log page in the stack until the next visit replaces
    // it.
    m_pages->setCurrentIndex(tab == Tab::versionLogs ? 1 : 0);
}

// Copies the view model's values into the controls and writes nothing back. It runs after each
// rebuild, on a refresh in the same language and directly after a change of launch at login.
void CanvasSettingsSheetView::refreshValues() {
    const CanvasSettings& settings = m_viewModel.settings();
    {
        const QSignalBlocker block(m_theme);
        m_theme->setCurrentIndex(inspectorEnumIndex(settings.defaultTheme));
    }
    m_grid->setCurrent(inspectorEnumIndex(settings.defaultGridStyle));
    // Launch at login is asked of the view model and not read from the settings, so the switch
    // shows what the view model reports even right after a failed change.
    const std::pair<CanvasInspectorSwitch*, bool> switches[] = {
        {m_snap, settings.snapEnabled},
        {m_launchAtLogin, m_viewModel.launchAtLogin()},
        {m_menuBarOnly, settings.startInMenuBarOnly},
        {m_hideIcon, settings.hideDockIcon},
    };
    for (const auto& [toggle, on] : switches) {
        const QSignalBlocker block(toggle);
        toggle->setChecked(on);
    }
    {
        // A stored value outside the slider puts the knob at the nearer end; the label keeps the truth.
        const QSignalBlocker block(m_tolerance);
        // The blocker above is essential here: a stored 25 sets the slider to 16, and valueChanged
        // would save that 16 over the 25. Fractions are cut, so 9.7 puts the knob at 9. A value
        // that is not finite goes to 4, since std::clamp would let a NaN through to the cast.
        const double tolerance = settings.snapTolerance;
        m_tolerance->setValue(std::isfinite(tolerance) ? static_cast<int>(std::clamp(tolerance, 4.0, 16.0)) : 4);
    }
    // Set separately, because the blocked slider does not run the handler that writes the label.
    // For a stored 25 it reads "25 pt" beside a knob at 16.
    m_toleranceValue->setText(qstr(toleranceText(settings.snapTolerance)));
    m_language->setLanguage(m_viewModel.language());
}
