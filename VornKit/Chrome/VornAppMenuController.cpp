/*
 * Builds the menu bar once and keeps it current from closures held in hash tables keyed by action
 * or menu. Entries come in two kinds: bound ones go through `handleMenuAction` and its checks,
 * standard ones run their function directly. Opening a menu runs `menuNeedsUpdate`, which either
 * rebuilds a dynamic submenu or evaluates titles and states again; closing it runs
 * `restoreBoundActions`. The table keys are raw pointers, so a rebuild must call
 * `unregisterBindings` before the old actions are deleted. The launcher at the end owns the one
 * controller it creates and runs the event loop.
 */
#include "VornKit/Chrome/VornAppMenuController.h"

#include "VornKit/Chrome/VornFeedbackService.h"
#include "VornKit/Chrome/VornLanguagePicker.h"
#include "VornKit/Foundation/VornAppVersion.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Menu texts are shown as given: an ampersand is never a mnemonic.
QString menuText(QString text) { return text.replace(u'&', QStringLiteral("&&")); }
// "Feedback & Ideas" becomes "Feedback && Ideas", which Qt draws with a single ampersand.
QString q(const std::string& text) { return menuText(QString::fromStdString(text)); }

// The widget a standard Edit action goes to: the focused text widget (a spin box's own field).
QObject* textTarget() {
    QWidget* focus = QApplication::focusWidget();
    // Focus may sit on the spin box itself, which lacks slots such as undo and cut; its inner line
    // edit has them.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) return spin->findChild<QLineEdit*>();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

// The slot is looked up by name at run time, so the string must match a slot that all three text
// widget classes have. With no text widget focused nothing happens.
void sendStandardAction(const char* slot) {
    if (QObject* target = textTarget()) QMetaObject::invokeMethod(target, slot);
}

// Popups and tool tips have other window types and drop out. A minimised window still counts,
// because Qt reports it as visible.
bool isOurWindow(const QWidget* widget) {
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
           !qobject_cast<const QMenu*>(widget);
}

std::vector<QWidget*> ourWindows() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isOurWindow(widget)) windows.push_back(widget);
    return windows;
}

} // namespace

VornAppMenuController::VornAppMenuController(VornAppMenuOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_mainMenu(new QMenuBar) {
    // Filled in before the feedback entry is built, so that entry has something to call when the
    // app gives no opener.
    if (!m_options.openFeedback) {
        m_options.openFeedback = [](const std::string& appName, VornLanguage language) {
            VornFeedbackService::openInBrowser(appName, VornAppVersion::current("1.0.0", "100"),
                                               VornFeedbackKind::feature, language, std::nullopt);
        };
    }
    // Application menu: its title stays the app's name.
    QMenu* appMenu = m_mainMenu->addMenu(q(m_options.appName));
    // This menu is connected by hand because it does not come from `addTopMenu`, which would also
    // register a title to be evaluated again.
    connect(appMenu, &QMenu::aboutToShow, this, [this, appMenu] { menuNeedsUpdate(appMenu); });
    connect(appMenu, &QMenu::aboutToHide, this, [this, appMenu] { restoreBoundActions(appMenu); });
    if (m_options.onOpenSettings) {
        VornMenuTitle title = m_options.settingsTitle ? m_options.settingsTitle : pair("Settings…", "Ayarlar…");
        QAction* settings = addBound(appMenu, title, vornKeyCombination(",", VornKeyModifier::command),
                                     {title, {}, {}, false, m_options.onOpenSettings});
        // The role, not the translated text, tells a platform with a native application menu, such
        // as macOS, where the entry belongs.
        settings->setMenuRole(QAction::PreferencesRole);
        appMenu->addSeparator();
    }
    VornMenuTitle feedbackTitle = pair("Send Feedback & Ideas…", "Geri Bildirim & Fikir Gönder…");
    addBound(appMenu, feedbackTitle, 0, {feedbackTitle, {}, {}, false, [this] {
                 // The language is asked for at the click, so the page follows a language changed
                 // after the menu was built.
                 if (m_options.openFeedback) m_options.openFeedback(m_options.appName, m_options.language());
             }});
    appMenu->addSeparator();
    const std::string app = m_options.appName;
    // Hiding other programs is not ours to do; hiding means minimising our own windows.
    addStandard(appMenu, pair("Hide " + app, app + " Uygulamasını Gizle"),
                vornKeyCombination("h", VornKeyModifier::command), [] {
                    for (QWidget* window : ourWindows()) window->showMinimized();
                });
    addStandard(appMenu, pair("Show All", "Tümünü Göster"), 0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isWindow() && window->isMinimized()) window->showNormal();
    });
    appMenu->addSeparator();
    QAction* quit = addStandard(appMenu, pair("Quit " + app, app + " Uygulamasından Çık"),
                                vornKeyCombination("q", VornKeyModifier::command), [] { QCoreApplication::quit(); });
    quit->setMenuRole(QAction::QuitRole);

    // Without file items there is no File menu at all, rather than an empty one.
    if (!m_options.fileMenuItems.empty()) appendElements(m_options.fileMenuItems, addTopMenu(pair("File", "Dosya")));
    populateEditMenu(addTopMenu(pair("Edit", "Düzen")));
    for (const VornCustomMenu& custom : m_options.customMenus) appendElements(custom.elements, addTopMenu(custom.title));

    // Kept in a member because `menuNeedsUpdate` compares against it to know when the window list
    // has to be refreshed; that list goes below the fixed entries added here.
    m_windowsMenu = addTopMenu(pair("Window", "Pencere"));
    addStandard(m_windowsMenu, pair("Minimize", "Küçült"), vornKeyCombination("m", VornKeyModifier::command), [] {
        // There is no active window while another program has the focus, hence the null check.
        if (QWidget* window = QApplication::activeWindow()) window->showMinimized();
    });
    addStandard(m_windowsMenu, pair("Close Window", "Pencereyi Kapat"),
                vornKeyCombination(m_options.closeWindowKeyEquivalent, m_options.closeWindowModifiers), [] {
                    if (QWidget* window = QApplication::activeWindow()) window->close();
                });
    m_windowsMenu->addSeparator();
    addStandard(m_windowsMenu, pair("Bring All to Front", "Tümünü Öne Getir"), 0, [] {
        for (QWidget* window : ourWindows()) window->raise();
    });
}

VornAppMenuController::~VornAppMenuController() {
    // The bar starts without a parent. Once a window has taken it, that window deletes it, and the
    // QPointer reads null if that has already happened; only a bar nobody took is deleted here.
    if (m_mainMenu && !m_mainMenu->parent()) delete m_mainMenu.data();
}

bool VornAppMenuController::isTextInputFocused() { return textTarget() != nullptr; }

std::string VornAppMenuController::text(std::string_view en, std::string_view tr) const {
    return vornText(en, tr, m_options.language());
}

// Returns a closure, not a text: the language is chosen at each call, which is what lets titles
// change after the menu is built. It captures `this`, so it must not be called after the
// controller is gone.
VornMenuTitle VornAppMenuController::pair(std::string en, std::string tr) const {
    return [this, en = std::move(en), tr = std::move(tr)] { return text(en, tr); };
}

QMenu* VornAppMenuController::addTopMenu(VornMenuTitle title) {
    // The title is called here before the next line moves it into the table.
    QMenu* menu = m_mainMenu->addMenu(q(title()));
    m_menuTitleUpdaters.insert(menu, std::move(title));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
    connect(menu, &QMenu::aboutToHide, this, [this, menu] { restoreBoundActions(menu); });
    return menu;
}

// `title` gives only the first text; later openings read `binding.title`, so callers pass the same
// title in both places.
QAction* VornAppMenuController::addBound(QMenu* menu, VornMenuTitle title, int shortcut, ItemBinding binding) {
    QAction* action = menu->addAction(q(title()));
    // The Language menu's native names: a font that shapes their script, as the picker gives them.
    if (const auto own = vornFontForNativeName(action->text(), menu->font())) action->setFont(*own);
    if (shortcut) {
        action->setShortcut(QKeySequence(shortcut));
        // Application scope makes the shortcut work from whichever of the program's windows is
        // active.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    m_itemBindings.insert(action, std::move(binding));
    connect(action, &QAction::triggered, this, [this, action] { handleMenuAction(action); });
    return action;
}

// Such an action has no binding, so it gets new titles at an opening but no enabled, hidden or
// text-editing checks.
QAction* VornAppMenuController::addStandard(QMenu* menu, VornMenuTitle title, int shortcut,
                                            std::function<void()> perform) {
    QAction* action = menu->addAction(q(title()));
    if (shortcut) {
        action->setShortcut(QKeySequence(shortcut));
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    m_titleUpdaters.insert(action, std::move(title));
    connect(action, &QAction::triggered, this, std::move(perform));
    return action;
}

void VornAppMenuController::appendElements(const std::vector<VornMenuElement>& elements, QMenu* menu) {
    for (const VornMenuElement& element : elements) {
        if (const auto* item = std::get_if<VornMenuElement::Item>(&element.value)) {
            addBound(menu, item->title, vornKeyCombination(item->keyEquivalent, item->modifiers),
                     {item->title, item->isEnabled, item->isHidden, item->skipWhenEditingText, item->action});
        } else if (const auto* divider = std::get_if<VornMenuElement::Divider>(&element.value)) {
            QAction* separator = menu->addSeparator();
            if (divider->isHidden) {
                // Evaluated once for the first state and again at each opening through
                // `m_hiddenChecks`.
                separator->setVisible(!divider->isHidden());
                m_hiddenChecks.insert(separator, divider->isHidden);
            }
        } else if (const auto* sub = std::get_if<VornMenuElement::Submenu>(&element.value)) {
            auto* nested = new QMenu(q(sub->title()), menu);
            m_menuTitleUpdaters.insert(nested, sub->title);
            // The title is registered twice: under the menu for its own opening and under its
            // action for the opening of the parent, where the text is seen first.
            m_titleUpdaters.insert(nested->menuAction(), sub->title);
            m_dynamicSubmenuBuilders.insert(nested, sub->items);
            connect(nested, &QMenu::aboutToShow, this, [this, nested] { menuNeedsUpdate(nested); });
            connect(nested, &QMenu::aboutToHide, this, [this, nested] { restoreBoundActions(nested); });
            // Filled at once although an opening rebuilds it, since the shortcuts inside must work
            // before the submenu has ever been opened. Submenus within it recurse through here.
            appendElements(sub->items(), nested);
            menu->addMenu(nested);
        }
    }
}

void VornAppMenuController::populateEditMenu(QMenu* menu) {
    const std::optional<VornEditMenuOverrides>& overrides = m_options.editOverrides;
    // One row has three outcomes. With an override it is a bound entry; without one but with a
    // slot it is a standard entry; with neither it is left out. Duplicate has no slot, so it
    // appears only when the app supplies an override.
    const auto row = [&](std::string en, std::string tr, const char* key, unsigned modifiers, const char* slot,
                         const VornMenuAction* override, const VornMenuCheck* canDo) {
        VornMenuTitle title = pair(std::move(en), std::move(tr));
        const int shortcut = vornKeyCombination(key, modifiers);
        if (!override || !*override) {
            if (slot) addStandard(menu, title, shortcut, [slot] { sendStandardAction(slot); });
            return;
        }
        VornMenuCheck enabled;
        if (canDo) {
            // A focused text field keeps the row enabled whatever the app's check says, because
            // the field would take the action. An empty check also allows it.
            enabled = [check = *canDo] { return isTextInputFocused() || !check || check(); };
        }
        VornMenuAction perform = [slot, run = *override] {
            // The focus is tested when the action runs: the same Undo goes to a focused line edit,
            // and to the app's override once the focus is elsewhere. With a null slot the override
            // runs in both cases.
            if (slot && isTextInputFocused()) sendStandardAction(slot);
            else run();
        };
        addBound(menu, title, shortcut, {title, enabled, {}, false, perform});
    };
    const unsigned cmd = VornKeyModifier::command;
    const VornEditMenuOverrides* o = overrides ? &*overrides : nullptr;
    row("Undo", "Geri Al", "z", cmd, "undo", o ? &o->undo : nullptr, o ? &o->canUndo : nullptr);
    row("Redo", "Yinele", "z", cmd | VornKeyModifier::shift, "redo", o ? &o->redo : nullptr, o ? &o->canRedo : nullptr);
    menu->addSeparator();
    row("Cut", "Kes", "x", cmd, "cut", o ? &o->cut : nullptr, nullptr);
    row("Copy", "Kopyala", "c", cmd, "copy", o ? &o->copy : nullptr, nullptr);
    row("Paste", "Yapıştır", "v", cmd, "paste", o ? &o->paste : nullptr, nullptr);
    row("Duplicate", "Çoğalt", "d", cmd, nullptr, o ? &o->duplicate : nullptr, nullptr);
    row("Select All", "Tümünü Seç", "a", cmd, "selectAll", o ? &o->selectAll : nullptr, nullptr);
}

// Checks that are not set count as allowing. With `skipWhenEditingText` the item is refused while
// a text field has the focus, so its shortcut has no effect during typing.
bool VornAppMenuController::bindingAllows(const ItemBinding& binding) const {
    if (binding.isHidden && binding.isHidden()) return false;
    if (binding.skipWhenEditingText && isTextInputFocused()) return false;
    return !binding.isEnabled || binding.isEnabled();
}

void VornAppMenuController::handleMenuAction(QAction* action) {
    const auto found = m_itemBindings.constFind(action);
    if (found == m_itemBindings.constEnd()) return;
    // A shortcut fires without the menu opening: the checks of an opening hold here too.
    if (!bindingAllows(*found)) return;
    const VornMenuAction perform = found->action; // the action may rebuild menus
    if (perform) perform();
}

void VornAppMenuController::menuNeedsUpdate(QMenu* menu) {
    if (const auto title = m_menuTitleUpdaters.constFind(menu); title != m_menuTitleUpdaters.constEnd())
        menu->setTitle(q((*title)()));
    if (const auto builder = m_dynamicSubmenuBuilders.constFind(menu); builder != m_dynamicSubmenuBuilders.constEnd()) {
        // Copied because the calls below remove and insert entries in this same table when
        // submenus are nested, which can invalidate the iterator.
        const auto build = *builder;
        // Must come before `clear`, since it finds the table entries through the menu's current
        // actions.
        unregisterBindings(menu);
        menu->clear();
        appendElements(build(), menu);
        return;
    }
    for (QAction* action : menu->actions()) {
        if (const auto binding = m_itemBindings.constFind(action); binding != m_itemBindings.constEnd()) {
            action->setText(q(binding->title()));
            const bool hidden = binding->isHidden && binding->isHidden();
            action->setVisible(!hidden);
            action->setEnabled(!hidden && bindingAllows(*binding));
            // Bound actions are in neither of the two tables below, which serve standard entries,
            // submenu actions and dividers.
            continue;
        }
        if (const auto title = m_titleUpdaters.constFind(action); title != m_titleUpdaters.constEnd())
            action->setText(q((*title)()));
        if (const auto hidden = m_hiddenChecks.constFind(action); hidden != m_hiddenChecks.constEnd())
            action->setVisible(!(*hidden)());
    }
    // The window entries are in none of the tables, so the loop above leaves them alone and they
    // are replaced as a whole.
    if (menu == m_windowsMenu) refreshWindowList();
}

void VornAppMenuController::restoreBoundActions(QMenu* menu) {
    // Closed menus keep bound actions live so their shortcuts reach handleMenuAction.
    for (QAction* action : menu->actions()) {
        // Unbound actions are skipped, so a divider hidden at the opening stays hidden.
        if (!m_itemBindings.contains(action)) continue;
        action->setEnabled(true);
        action->setVisible(true);
    }
}

void VornAppMenuController::unregisterBindings(QMenu* menu) {
    for (QAction* action : menu->actions()) {
        m_itemBindings.remove(action);
        m_hiddenChecks.remove(action);
        m_titleUpdaters.remove(action);
        if (QMenu* nested = action->menu()) {
            unregisterBindings(nested);
            m_menuTitleUpdaters.remove(nested);
            m_dynamicSubmenuBuilders.remove(nested);
            // Clearing the parent removes the submenu's action but not the submenu object, which
            // would otherwise pile up with each rebuild. Deletion waits for the event loop; its
            // table entries are already gone by then.
            nested->deleteLater();
        }
    }
}

void VornAppMenuController::refreshWindowList() {
    // The list holds the separator as well as the entries, so the whole block goes.
    for (QAction* action : m_windowListActions) {
        m_windowsMenu->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    std::vector<QWidget*> windows = ourWindows();
    // Untitled top-levels are helpers (a 1x1 host, a drag image), not windows a person picks.
    std::erase_if(windows, [](const QWidget* window) { return window->windowTitle().trimmed().isEmpty(); });
    // Returning before the separator is added avoids a divider with nothing below it.
    if (windows.empty()) return;
    m_windowListActions.push_back(m_windowsMenu->addSeparator());
    for (QWidget* window : windows) {
        QAction* entry = m_windowsMenu->addAction(menuText(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == QApplication::activeWindow());
        // The window may be destroyed while its entry still exists; the QPointer then reads null
        // and the click does nothing.
        QPointer<QWidget> target = window;
        connect(entry, &QAction::triggered, this, [target] {
            if (!target) return;
            // Raising does not restore a minimised window, so that has to come first.
            if (target->isMinimized()) target->showNormal();
            target->raise();
            target->activateWindow();
        });
        m_windowListActions.push_back(entry);
    }
}

namespace {
std::unique_ptr<VornAppDelegate> strongDelegate;
std::unique_ptr<VornAppMenuController> strongMenuController;
} // namespace

// Needs an existing QApplication. The controller is made before the launch hook runs, so the hook
// can already fetch it through `menuController` and put its bar in a window. A second call would
// replace both kept objects.
int VornAppKitLauncher::run(VornAppDelegate delegate, VornAppMenuOptions options) {
    strongDelegate = std::make_unique<VornAppDelegate>(std::move(delegate));
    strongMenuController = std::make_unique<VornAppMenuController>(std::move(options));
    // The lambda captures nothing and reads the kept delegate, so it does not depend on this
    // function's parameters.
    if (strongDelegate->willTerminate)
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { strongDelegate->willTerminate(); });
    if (strongDelegate->didFinishLaunching) strongDelegate->didFinishLaunching();
    return QApplication::exec();
}

VornAppMenuController* VornAppKitLauncher::menuController() { return strongMenuController.get(); }
