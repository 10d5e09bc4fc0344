// Pages of the window chrome: the unified window with its menus, the open Edit menu and the
// floating panels.

#include "gallery/VornGalleryPage.h"

#include "VornKit/Chrome/VornAppMenuController.h"
#include "VornKit/Chrome/VornFloatingPanel.h"
#include "VornKit/Chrome/VornLanguagePicker.h"
#include "VornKit/Chrome/VornVersionAndLogsView.h"
#include "VornKit/Chrome/VornVersionBadgeButton.h"
#include "VornKit/Foundation/VornAppLogger.h"
#include "VornKit/Chrome/VornTitlebarMetricsProvider.h"
#include "VornKit/Chrome/VornUnifiedTitlebar.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Foundation/VornDefaults.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornGlassCard.h"
#include "VornKit/Design/VornGlassInputField.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>

namespace {

namespace G = VornGlassTokens;

QLabel* plain(const QString& text, VornTextStyle style, const QColor& color) {
    return VornGallery::plainLabel(text, vornFont(style), color);
}

// The sample app's menus: File items, Edit overrides for a canvas, a Board menu with Language.
VornAppMenuOptions sampleMenus(VornLanguage language) {
    // The actions are empty: the menus are there to be looked at, and choosing an item changes
    // nothing. Both sample windows and the menus page build their controller from these options.
    VornAppMenuOptions options;
    options.appName = "Slatehaven";
    options.language = [language] { return language; };
    options.onOpenSettings = [] {};
    // Returns a function that picks the text when the menu asks for it. It holds copies of both
    // strings and the language, so it stays valid after sampleMenus has returned, and the language
    // is the one the page was built with.
    const auto t = [language](std::string en, std::string tr) {
        return [language, en, tr] { return vornText(en, tr, language); };
    };
    const unsigned cmd = VornKeyModifier::command;
    options.fileMenuItems = {
        VornMenuElement::item(t("New Board", "Yeni Pano"), "n", cmd, [] {}),
        VornMenuElement::item(t("Open…", "Aç…"), "o", cmd, [] {}),
        VornMenuElement::divider(),
        VornMenuElement::item(t("Export…", "Dışa Aktar…"), "e", cmd | VornKeyModifier::shift, [] {}),
    };
    // canUndo answers true and canRedo false, so the menu shows one enabled and one disabled item.
    // The menus page's note about Redo and Duplicate depends on these values.
    options.editOverrides = VornEditMenuOverrides{.undo = [] {}, .canUndo = [] { return true; }, .redo = [] {},
                                                  .canRedo = [] { return false; }, .copy = [] {}, .paste = [] {},
                                                  .duplicate = [] {}, .selectAll = [] {}};
    // The Language submenu reads the fixed language, and its handler ignores the choice, so
    // picking a row here does not retranslate the sample window.
    options.customMenus.emplace_back(t("Board", "Pano"), std::vector<VornMenuElement>{
        VornMenuElement::item(t("Zoom to Fit", "Sığdır"), "0", cmd, [] {}),
        VornMenuElement::divider(),
        VornMenuElement::languageSubmenu([language] { return language; }, [](VornLanguage) {}),
    });
    return options;
}

// A window's body: a sidebar that starts below the buttons and a canvas area.
class SampleWindow final : public QWidget {
public:
    SampleWindow(const VornGalleryContext& context, bool fullScreen) : m_live(context.live), m_fullScreen(fullScreen) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_header = new VornUnifiedHeaderBar;
        auto* controller = new VornAppMenuController(sampleMenus(context.language), this);
        vornPlaceMenuBar(controller->mainMenu(), m_header);
        // Without this the menu bar could paint a background of its own over the header.
        controller->mainMenu()->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; }"));
        // This stretch and the one after the title share the free width equally. The title is
        // therefore centred between the menu bar and the Share button, not in the window as a
        // whole.
        m_header->contentLayout()->addStretch(1);
        m_header->contentLayout()->addWidget(plain(context.text("Quarterly plan", "Çeyrek planı"), VornTextStyle::headline,
                                                   G::textPrimary()));
        m_header->contentLayout()->addStretch(1);
        auto* share = new VornGlassButton(context.text("Share", "Paylaş"));
        m_header->contentLayout()->addWidget(share);
        layout->addWidget(m_header);

        auto* body = new QHBoxLayout;
        body->setContentsMargins(12, 0, 12, 12);
        auto* sidebar = new VornGlassCard(12, 14);
        sidebar->setFixedWidth(200);
        // Only the first entry spells out std::pair. The braces after it take their type from that
        // one, so it cannot be shortened to match them.
        for (const auto& [en, tr] : {std::pair{"Boards", "Panolar"}, {"Templates", "Şablonlar"}, {"Recent", "Son"}})
            sidebar->contentLayout()->addWidget(plain(context.text(en, tr), VornTextStyle::body, G::textSecondary()));
        sidebar->contentLayout()->addStretch(1);
        body->addWidget(sidebar);
        auto* canvas = new VornGlassCard(16, 18);
        canvas->contentLayout()->addWidget(plain(fullScreen ? context.text("Full screen: no window buttons, a 16 px margin",
                                                                           "Tam ekran: pencere düğmesi yok, 16 px kenar")
                                                            : context.text("Drag the header, double-click it, resize from any edge",
                                                                           "Başlığı sürükleyin, çift tıklayın, kenarlardan boyutlandırın"),
                                                 VornTextStyle::callout, G::textMuted()));
        canvas->contentLayout()->addStretch(1);
        // The stretch gives the canvas the width the sidebar leaves, as the sidebar is fixed at
        // 200.
        body->addWidget(canvas, 1);
        layout->addLayout(body, 1);
    }

protected:
    // The title bar is set up here because window() is the real top-level window only once the
    // page has been placed in it. A widget can be shown many times, so m_configured keeps the
    // setup and the connection to a single run.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_configured) return;
        m_configured = true;
        // The full screen page fakes its state with fixed metrics and returns. The window itself
        // is not touched, and no later metrics replace these.
        if (m_fullScreen) {
            m_header->apply(VornUnifiedTitlebarMetrics::calculate(0, 0, 0, true));
            return;
        }
        // A picture is never on screen, so only a live window loses its frame.
        if (m_live) vornConfigureUnifiedTitlebar(window(), VornUnifiedTitlebarMode::unifiedHeader);
        else vornInstallUnifiedTitlebarChrome(window(), VornUnifiedTitlebarMode::unifiedHeader);
        // The signal reports only later changes, so the current metrics are applied once directly.
        // The header is the receiver, so the connection ends with it.
        m_header->apply(VornTitlebarMetricsProvider::metricsFor(this));
        QObject::connect(VornTitlebarMetricsProvider::of(this), &VornTitlebarMetricsProvider::metricsChanged, m_header,
                         &VornUnifiedHeaderBar::apply);
    }

private:
    VornUnifiedHeaderBar* m_header = nullptr;
    bool m_live;
    bool m_fullScreen;
    bool m_configured = false;
};

std::unique_ptr<QWidget> unifiedWindowPage(const VornGalleryContext& context) {
    return std::make_unique<SampleWindow>(context, false);
}
// The same window as the page above; the flag changes the hint in the canvas and the branch taken
// in showEvent.
std::unique_ptr<QWidget> unifiedFullScreenPage(const VornGalleryContext& context) {
    return std::make_unique<SampleWindow>(context, true);
}

// The bar with its Edit menu laid open beneath it, as after a click on "Edit". The menu is laid
// into the page once the page has a window, as a menu measures itself against its screen.
class MenusPage final : public QWidget {
public:
    explicit MenusPage(const VornGalleryContext& context) {
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(24, 20, 24, 20);
        m_controller = new VornAppMenuController(sampleMenus(context.language), this);
        QMenuBar* bar = m_controller->mainMenu();
        bar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; }"));
        m_layout->addWidget(bar);
        // An empty row kept between the bar and the note. showEvent puts the open menu into it.
        m_open = new QHBoxLayout;
        m_layout->addLayout(m_open, 1);
        m_layout->addWidget(VornGallery::note(context.text(
            "Duplicate appears because the app overrides it; Redo is off while the canvas cannot redo.",
            "Çoğalt, uygulama onu sağladığı için görünür; tuval yineleyemediğinde Yinele kapalıdır.")));
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // On a second show the menu already sits in the row, and running this again would add the
        // spacing and the stretch once more.
        if (m_opened) return;
        m_opened = true;
        QMenuBar* bar = m_controller->mainMenu();
        // Edit is found by position, as the third entry of the bar. If the controller's menus
        // change order, this index has to change too.
        QAction* editItem = bar->actions().at(2);
        QMenu* edit = editItem->menu();
        // No click opens the menu here, so its update is called by hand before it is laid out.
        m_controller->menuNeedsUpdate(edit);
        // A QMenu is a popup window by default; Qt::Widget turns it into an ordinary child that a
        // layout can hold. setParent also hides the widget, which is why show() is called at the
        // end.
        edit->setParent(this, Qt::Widget);
        // The row below is mirrored with the bar, so the lead is measured from the bar's reading edge.
        const QRect item = bar->actionGeometry(editItem);
        // Both branches give the distance from the reading edge to the item. In a bar 500 wide, an
        // item starting at 90 gives 90; mirrored, its right() is 409 and 500 - 409 - 1 is again
        // 90. The 1 is there because QRect::right() is the last pixel inside the rectangle.
        m_open->addSpacing(isRightToLeft() ? bar->width() - item.right() - 1 : item.left());
        m_open->addWidget(edit, 0, Qt::AlignTop);
        m_open->addStretch(1);
        edit->show();
    }

private:
    VornAppMenuController* m_controller;
    QVBoxLayout* m_layout;
    QHBoxLayout* m_open;
    bool m_opened = false;
};

std::unique_ptr<QWidget> menusPage(const VornGalleryContext& context) { return std::make_unique<MenusPage>(context); }

// A floating panel's content: the panel itself has no look of its own, the content brings it.
std::unique_ptr<QWidget> panelContent(const VornGalleryContext& context) {
    auto card = std::make_unique<VornGlassCard>(14, 16);
    card->contentLayout()->addWidget(plain(context.text("Quick style", "Hızlı stil"), VornTextStyle::headline, G::textPrimary()));
    card->contentLayout()->addWidget(plain(context.text("Drag anywhere but the controls to move", "Taşımak için denetimler dışında herhangi bir yeri sürükleyin"),
                                           VornTextStyle::caption, G::textMuted()));
    auto* field = new QLineEdit;
    field->setPlaceholderText(context.text("Label", "Etiket"));
    vornGlassInputField(*field, 10, 10, 6);
    card->contentLayout()->addWidget(field);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(60);
    card->contentLayout()->addWidget(slider);
    return card;
}

class FloatingPanelPage final : public QWidget {
public:
    // The context is kept in m_context because the click handlers build panel content long after
    // the constructor's argument may be gone.
    explicit FloatingPanelPage(const VornGalleryContext& context)
        : m_context(context), m_controller(QSize(300, 170), true, [] {}) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(24);

        auto* left = new QVBoxLayout;
        left->addWidget(VornGallery::heading(context.text("Panel content", "Panel içeriği")));
        auto* host = new VornFirstClickHostingView(panelContent(context));
        // The same 300 by 170 as the controller's panel and the draggable one, so the content can
        // be compared at equal size.
        host->setFixedSize(300, 170);
        left->addWidget(host);
        left->addStretch(1);
        layout->addLayout(left);

        auto* right = new QVBoxLayout;
        right->addWidget(VornGallery::heading(context.text("Tear-off", "Ayırma")));
        // TearOffSample is defined further down in this class. That works because the body of a
        // member function is compiled as if the whole class were already known.
        auto* region = new TearOffSample(context);
        region->setFixedSize(220, 120);
        right->addWidget(region);
        auto* show = new VornPrimaryButton(context.text("Show floating panel", "Yüzen paneli göster"));
        QObject::connect(show, &QAbstractButton::clicked, this, [this] {
            // The controller gets a function that makes the content rather than a finished card,
            // and the function reads m_context when it is called.
            m_controller.toggle(true, std::nullopt, [this] { return panelContent(m_context); });
        });
        right->addWidget(show, 0, Qt::AlignLeft);
        auto* drag = new VornGlassButton(context.text("Show draggable panel", "Sürüklenebilir paneli göster"));
        QObject::connect(drag, &QAbstractButton::clicked, this, [this] {
            // The panel is made on the first click and kept. Later clicks show the same one again,
            // with whatever was typed into its field or set on its slider.
            if (!m_draggable) {
                m_draggable = std::make_unique<VornDraggableFloatingPanel>();
                // Translucency has to be set before the window is first shown. It leaves the area
                // outside the card's rounded corners see-through.
                m_draggable->setAttribute(Qt::WA_TranslucentBackground);
                auto* panelLayout = new QVBoxLayout(m_draggable.get());
                panelLayout->setContentsMargins(0, 0, 0, 0);
                // The layout hands the card to the panel as its child, so the unique_ptr must let
                // go of it; otherwise it would be deleted twice.
                panelLayout->addWidget(panelContent(m_context).release());
                m_draggable->resize(300, 170);
                // Hides the panel without destroying it, so the button can bring it back. The page
                // owns the panel, so the captured this stays valid while the panel exists.
                m_draggable->onEscapePressed = [this] { m_draggable->hide(); };
            }
            m_draggable->show();
            // Keys go to the active window, so without this Escape might not reach the panel.
            m_draggable->activateWindow();
        });
        right->addWidget(drag, 0, Qt::AlignLeft);
        right->addStretch(1);
        layout->addLayout(right, 1);
    }

private:
    class TearOffSample final : public VornTearOffDragRegion {
    public:
        // The base class is built before m_outside, so it starts with empty callbacks and the real
        // ones are set in the body. The first records whether the pointer is outside and repaints;
        // the second ignores the release, so this sample never opens a panel.
        explicit TearOffSample(const VornGalleryContext& context)
            : VornTearOffDragRegion({}, {}), m_text(context.text("Drag out of the window", "Pencerenin dışına sürükleyin")),
              m_outsideText(context.text("Release to tear off", "Ayırmak için bırakın")) {
            setCallbacks([this](bool outside) {
                m_outside = outside;
                update();
            }, [](QPointF) {});
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // While the drag is outside, both the fill and the text change, each chosen by
            // m_outside at paint time.
            vornFillRounded(painter, rect(), 14, m_outside ? vornOver(G::accentCyan(), G::surface2()) : G::surface2());
            vornStrokeInside(painter, rect(), 14, G::borderSubtle());
            painter.setPen(G::textSecondary());
            painter.setFont(vornFont(VornTextStyle::callout));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_outside ? m_outsideText : m_text);
        }

    private:
        QString m_text;
        QString m_outsideText;
        bool m_outside = false;
    };

    VornGalleryContext m_context;
    VornFloatingPanelController m_controller;
    std::unique_ptr<VornDraggableFloatingPanel> m_draggable;
};

std::unique_ptr<QWidget> floatingPanelPage(const VornGalleryContext& context) {
    return std::make_unique<FloatingPanelPage>(context);
}


// The settings row: the owner's label beside the untitled picker, and the titled picker. The
// page keeps its own in-memory preference ("system") so it looks the same on every machine.
class LanguagePickerPage final : public QWidget {
public:
    explicit LanguagePickerPage(const VornGalleryContext& context) {
        // Has to come before the pickers are created, so that they start from this preference.
        // m_defaults is a member and therefore exists before the constructor's body runs.
        m_defaults.store().setValue(VornLanguages::defaultsKey, "system");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        layout->setSpacing(14);
        auto* card = new VornGlassCard(14, 14);
        auto* line = new QHBoxLayout;
        line->addWidget(plain(context.text("Interface Language", "Arayüz Dili"), VornTextStyle::body, G::textPrimary()));
        line->addStretch(1);
        auto* untitled = new VornLanguagePicker(context.language);
        line->addWidget(untitled);
        card->contentLayout()->addLayout(line);
        card->contentLayout()->addWidget(VornGallery::note(context.text("Untitled: 190 to 260 px wide",
                                                                        "Başlıksız: 190 ile 260 px genişlik")));
        layout->addWidget(card);
        auto* wide = new VornLanguagePicker(context.language, std::nullopt, true);
        layout->addWidget(wide, 0, Qt::AlignLeading);
        layout->addStretch(1);
        // As an owner would: the other picker and the page's direction follow the choice.
        untitled->onSelect = [this, wide](VornLanguage chosen) { follow(wide, chosen); };
        wide->onSelect = [this, untitled](VornLanguage chosen) { follow(untitled, chosen); };
    }

private:
    // Tells the other picker about the choice and turns the page's direction. The labels were made
    // from context.language in the constructor and are not translated again.
    void follow(VornLanguagePicker* other, VornLanguage chosen) {
        other->setLanguage(chosen);
        vornContentLayoutDirection(this, chosen);
    }

    VornScopedMemoryDefaults m_defaults;
};

std::unique_ptr<QWidget> languagePickerPage(const VornGalleryContext& context) {
    return std::make_unique<LanguagePickerPage>(context);
}

// The capsule and its menu laid open beneath it.
class LanguageMenuPage final : public QWidget {
public:
    explicit LanguageMenuPage(const VornGalleryContext& context) {
        m_defaults.store().setValue(VornLanguages::defaultsKey, "system");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        auto* top = new QHBoxLayout;
        m_button = new VornLanguageMenuButton(context.language);
        // The menu stays laid open here, so it is refilled after each choice (not while the
        // chosen row is still being triggered).
        m_button->onSelect = [this](VornLanguage chosen) {
            vornContentLayoutDirection(this, chosen);
            // A zero timer runs when control returns to the event loop, after the row's signal has
            // been delivered; rebuilding at once could delete the action that is still sending it.
            // With m_button as the context object, the call is dropped if the button is destroyed
            // first.
            QTimer::singleShot(0, m_button, [button = m_button] { button->rebuildMenu(); });
        };
        top->addWidget(m_button);
        // Two more capsules with fixed languages, to compare their labels. This page gives them no
        // onSelect, so a choice in them does not turn the page's direction.
        top->addWidget(new VornLanguageMenuButton(VornLanguage::zhHant));
        top->addWidget(new VornLanguageMenuButton(VornLanguage::ptPT));
        top->addStretch(1);
        layout->addLayout(top);
        m_open = new QHBoxLayout;
        layout->addLayout(m_open, 1);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_opened) return;
        m_opened = true;
        // The menu is filled before it is taken out and laid into the row, since no click will
        // open it here. As on the menus page, it becomes a plain child and has to be shown again
        // afterwards.
        m_button->rebuildMenu();
        QMenu* menu = m_button->languageMenu();
        menu->setParent(this, Qt::Widget);
        // No leading space is needed: the button stands at the start of its row, so the menu
        // already lines up with it.
        m_open->addWidget(menu, 0, Qt::AlignTop);
        m_open->addStretch(1);
        menu->show();
    }

private:
    VornScopedMemoryDefaults m_defaults;
    VornLanguageMenuButton* m_button;
    QHBoxLayout* m_open;
    bool m_opened = false;
};

std::unique_ptr<QWidget> languageMenuPage(const VornGalleryContext& context) {
    return std::make_unique<LanguageMenuPage>(context);
}

// A fixed log of every level and a two-record release log, in a folder of the page's own.
class SeededLogs {
public:
    SeededLogs() {
        const std::filesystem::path root = m_dir.path().toStdString();
        std::filesystem::create_directories(root / "resources");
        logger = std::make_unique<VornAppLogger>("Slatehaven", root / "logs", VornAppLogger::defaultMaxFileBytes, 5,
                                                 [] { return VornAppVersion{"1.0.0", "100"}; });
        // std::ofstream does not create folders; without this the file would fail to open and the
        // log would stay empty. The path is asked from the logger so that the lines land in the
        // file it uses.
        std::filesystem::create_directories(logger->currentLogFileURL().parent_path());
        std::ofstream log(logger->currentLogFileURL());
        // The entries are written straight to the file rather than logged, which keeps their times
        // and ids the same on each run.
        const std::tuple<const char*, VornLogLevel, const char*, const char*> lines[] = {
            {"2026-11-22T14:05:01.004Z", VornLogLevel::debug, "app", "Window restored at 1280×800"},
            {"2026-11-22T14:05:03.120Z", VornLogLevel::info, "store", "Opened board \"Quarterly plan\" (42 nodes)"},
            {"2026-11-22T14:05:07.511Z", VornLogLevel::warn, "canvas", "Frame took 48 ms while zooming"},
            {"2026-11-22T14:05:09.123Z", VornLogLevel::error, "export", "PDF export failed: the disk is full"},
        };
        int index = 0;
        for (const auto& [stamp, level, category, message] : lines) {
            // The prefix is one digit short of a full UUID and the index supplies it: the first
            // line ends in 1, the fourth in 4. From a tenth line on, the id would be one character
            // too long.
            VornLogEntry entry{.id = "00000000-0000-0000-0000-00000000000" + std::to_string(++index), .timestamp = stamp,
                               .level = level, .category = category, .message = message, .version = "1.0.0", .build = "100"};
            // One JSON object per line. The stream closes when the constructor ends, so the file
            // is complete before a page creates the view that reads it.
            log << entry.jsonLine() << "\n";
        }
        // Two records, oldest first, each on a line of its own, with English text and a Turkish
        // translation. The second leads to 1.1.0, build 214, while the pages give the app's
        // version as 1.0.0, build 100. The temporary stream closes at the end of this statement.
        std::ofstream(root / "resources" / "release-log.jsonl")
            << R"({"timestamp":"2026-10-05T09:00:00Z","app":"Slatehaven","fromVersion":"0.0.0","toVersion":"1.0.0","fromBuild":0,"toBuild":100,"bumpKind":"major","section":"Added","summary":"First release of the diagram studio.","details":["Infinite canvas with snapping and undo.","Mermaid import and export."],"summary_i18n":{"tr":"Diyagram stüdyosunun ilk sürümü."},"details_i18n":{"tr":["Yakalamalı ve geri almalı sonsuz tuval.","Mermaid içe ve dışa aktarma."]}})" "\n"
            << R"({"timestamp":"2026-11-20T16:30:00Z","app":"Slatehaven","fromVersion":"1.0.0","toVersion":"1.1.0","fromBuild":100,"toBuild":214,"bumpKind":"minor","section":"Changed","summary":"Faster export of large boards.","details":["SVG export streams its pieces."],"summary_i18n":{"tr":"Büyük panoların daha hızlı dışa aktarımı."},"details_i18n":{"tr":["SVG dışa aktarımı parça parça yazılır."]}})" "\n";
        resources = root / "resources";
    }
    // Stays the first member: members are destroyed in reverse, so the logger is gone before the
    // folder and its files are removed.
    QTemporaryDir m_dir;
    std::unique_ptr<VornAppLogger> logger;
    std::filesystem::path resources;
};

class VersionLogsPage final : public QWidget {
public:
    // m_logs is filled before this body runs, so both log files exist when the view is created. As
    // a sheet, the view gets an onClose that closes whichever window holds the page at that
    // moment; otherwise it gets an empty function.
    VersionLogsPage(const VornGalleryContext& context, bool sheet) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new VornVersionAndLogsView({.appName = "Slatehaven", .version = {"1.0.0", "100"},
                                                      .logger = m_logs.logger.get(), .palette = context.palette,
                                                      .language = context.language,
                                                      .onClose = sheet ? std::function<void()>([this] { window()->close(); })
                                                                       : std::function<void()>(),
                                                      .resourcesFolder = m_logs.resources}));
    }

private:
    SeededLogs m_logs;
};

class VersionBadgePage final : public QWidget {
public:
    explicit VersionBadgePage(const VornGalleryContext& context) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 20, 24, 20);
        layout->setSpacing(12);
        // Adds a badge with its note beside it. The two calls below use opposite flags, one with
        // feedback and no build, the other with the build and no feedback, and both badges share
        // the page's logger.
        const auto row = [&](const QString& note, bool showBuild, bool feedback) {
            auto* line = new QHBoxLayout;
            line->addWidget(new VornVersionBadgeButton("Slatehaven", {"1.0.0", "100"}, m_logs.logger.get(), context.palette,
                                                       context.language, showBuild, feedback));
            line->addWidget(VornGallery::note(note));
            line->addStretch(1);
            layout->addLayout(line);
        };
        row(context.text("In a header: no build, with feedback", "Başlıkta: derleme yok, geri bildirimli"), false, true);
        row(context.text("With the build", "Derlemeyle"), true, false);
        layout->addWidget(VornGallery::note(context.text("Click the badge to open Version & Logs",
                                                         "Sürüm & Loglar için rozete tıklayın")));
        layout->addStretch(1);
    }

private:
    SeededLogs m_logs;
};

const VornGalleryRegistration unifiedWindow{"chrome.unified-window", {1000, 560}, unifiedWindowPage};
const VornGalleryRegistration unifiedFullScreen{"chrome.unified-window-fullscreen", {1000, 560}, unifiedFullScreenPage};
const VornGalleryRegistration menus{"chrome.menus", {620, 420}, menusPage};
const VornGalleryRegistration languagePicker{"chrome.language-picker", {620, 260}, languagePickerPage};
const VornGalleryRegistration languageMenu{"chrome.language-menu", {740, 1000}, languageMenuPage};
// A lambda is used because the page takes a second argument, false here and true for the sheet.
// The result is converted to std::unique_ptr<QWidget> explicitly, so the lambda returns the same
// type as the named builders, such as floatingPanelPage.
const VornGalleryRegistration versionLogs{"chrome.version-logs", {860, 900}, [](const VornGalleryContext& context) {
    return std::unique_ptr<QWidget>(std::make_unique<VersionLogsPage>(context, false));
}};
const VornGalleryRegistration versionLogsSheet{"chrome.version-logs-sheet", {860, 900}, [](const VornGalleryContext& context) {
    return std::unique_ptr<QWidget>(std::make_unique<VersionLogsPage>(context, true));
}};
const VornGalleryRegistration versionBadge{"chrome.version-badge", {520, 200}, [](const VornGalleryContext& context) {
    return std::unique_ptr<QWidget>(std::make_unique<VersionBadgePage>(context));
}};
const VornGalleryRegistration floatingPanel{"chrome.floating-panel", {640, 320}, floatingPanelPage};

} // namespace
