#pragma once
// The suite's main menu: application, File (when given), Edit, the app's own menus and Window,
// built once into a QMenuBar from the description values. Titles are evaluated again whenever a
// menu is about to open; dynamic submenus are rebuilt from scratch then. Qt fires shortcuts
// without opening a menu and never fires a disabled action, so bound actions stay enabled and
// visible while their menu is closed and are checked again when they trigger. Main thread only.

#include "VornKit/Chrome/VornMenuTypes.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
#include <QMenuBar>
class QWidget;

struct VornAppMenuOptions {
    std::string appName;
    std::function<VornLanguage()> language = [] { return VornLanguages::current(); };
    VornMenuTitle settingsTitle;      // empty: "Settings…"
    VornMenuAction onOpenSettings;    // empty: no settings entry
    std::vector<VornMenuElement> fileMenuItems;
    std::optional<VornEditMenuOverrides> editOverrides;
    std::vector<VornCustomMenu> customMenus;
    std::string closeWindowKeyEquivalent = "w";
    unsigned closeWindowModifiers = VornKeyModifier::command;
    /// Opens the feedback page for the app in the given language; the browser's feedback page by default.
    std::function<void(const std::string& appName, VornLanguage)> openFeedback;
};

class VornAppMenuController : public QObject {
    Q_OBJECT
public:
    explicit VornAppMenuController(VornAppMenuOptions options, QObject* parent = nullptr);
    ~VornAppMenuController() override;

    /// The bar: owned by the controller until a window takes it (`setMenuBar`, a header layout).
    QMenuBar* mainMenu() const { return m_mainMenu; }
    QMenu* windowsMenu() const { return m_windowsMenu; }

    /// A focused QLineEdit, QTextEdit, QPlainTextEdit or QAbstractSpinBox takes the standard
    /// Edit actions instead of the app's overrides.
    static bool isTextInputFocused();

    /// What opening the menu does; public so a test can open a menu without a pointer.
    void menuNeedsUpdate(QMenu* menu);
    /// The choice of a bound action, checked again as at an opening.
    void handleMenuAction(QAction* action);
    /// Bindings currently held (tests check that a rebuild leaves none behind).
    qsizetype bindingCount() const { return m_itemBindings.size(); }

private:
    struct ItemBinding {
        VornMenuTitle title;
        VornMenuCheck isEnabled;
        VornMenuCheck isHidden;
        bool skipWhenEditingText = false;
        VornMenuAction action;
    };

    QMenu* addTopMenu(VornMenuTitle title);
    QAction* addBound(QMenu* menu, VornMenuTitle title, int shortcut, ItemBinding binding);
    QAction* addStandard(QMenu* menu, VornMenuTitle title, int shortcut, std::function<void()> action);
    void appendElements(const std::vector<VornMenuElement>& elements, QMenu* menu);
    void populateEditMenu(QMenu* menu);
    void unregisterBindings(QMenu* menu);
    void restoreBoundActions(QMenu* menu);
    void refreshWindowList();
    bool bindingAllows(const ItemBinding& binding) const;
    std::string text(std::string_view en, std::string_view tr) const;
    VornMenuTitle pair(std::string en, std::string tr) const;

    VornAppMenuOptions m_options;
    QPointer<QMenuBar> m_mainMenu;
    QMenu* m_windowsMenu = nullptr;
    QHash<QAction*, ItemBinding> m_itemBindings;
    QHash<QAction*, VornMenuCheck> m_hiddenChecks;
    QHash<QAction*, VornMenuTitle> m_titleUpdaters;
    QHash<QMenu*, VornMenuTitle> m_menuTitleUpdaters;
    QHash<QMenu*, std::function<std::vector<VornMenuElement>()>> m_dynamicSubmenuBuilders;
    std::vector<QAction*> m_windowListActions;
};

/// Hooks of the app around the event loop.
struct VornAppDelegate {
    std::function<void()> didFinishLaunching; // after the menu exists, before the loop runs
    std::function<void()> willTerminate;      // when the loop is about to end
};

namespace VornAppKitLauncher {

/// Keeps the delegate and the menu controller for the life of the process, runs the launch hook
/// and the application's event loop; returns its exit code.
int run(VornAppDelegate delegate, VornAppMenuOptions options);
/// The controller `run` keeps, or null before it ran.
VornAppMenuController* menuController();

} // namespace VornAppKitLauncher
