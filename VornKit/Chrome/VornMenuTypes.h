#pragma once
// How an app describes the entries it adds to the suite's main menu: plain values whose titles
// are closures (evaluated again whenever a menu opens, so they follow the language) and whose
// actions the menu controller keeps for the life of the process. Main thread only.

#include "VornKit/Localization/VornLanguage.h"

#include <Qt>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using VornMenuTitle = std::function<std::string()>;
using VornMenuCheck = std::function<bool()>;
using VornMenuAction = std::function<void()>;

/// Modifier bits of a key equivalent, in the desktop-neutral form apps write them: Command is
/// the primary modifier (Ctrl here), Option is Alt, Control is Meta.
namespace VornKeyModifier {
inline constexpr unsigned shift = 1u << 17;
inline constexpr unsigned control = 1u << 18;
inline constexpr unsigned option = 1u << 19;
inline constexpr unsigned command = 1u << 20;
} // namespace VornKeyModifier

/// The Qt modifiers of those bits.
Qt::KeyboardModifiers vornQtModifiers(unsigned modifiers);
/// The shortcut of a key equivalent ("n", ",") with its modifiers; empty when `key` is empty.
int vornKeyCombination(const std::string& key, unsigned modifiers);

struct VornMenuElement {
    struct Item {
        VornMenuTitle title;
        std::string keyEquivalent;
        unsigned modifiers = VornKeyModifier::command;
        VornMenuCheck isEnabled; // empty: always enabled
        VornMenuCheck isHidden;  // empty: never hidden
        bool skipWhenEditingText = false;
        VornMenuAction action;
    };
    struct Divider {
        VornMenuCheck isHidden;
    };
    struct Submenu {
        VornMenuTitle title;
        std::function<std::vector<VornMenuElement>()> items; // built again on every opening
    };

    std::variant<Item, Divider, Submenu> value;

    static VornMenuElement item(VornMenuTitle title, std::string keyEquivalent, unsigned modifiers,
                                VornMenuAction action, VornMenuCheck isEnabled = {},
                                VornMenuCheck isHidden = {}, bool skipWhenEditingText = false);
    static VornMenuElement divider(VornMenuCheck isHidden = {});
    static VornMenuElement submenu(VornMenuTitle title, std::function<std::vector<VornMenuElement>()> items);

    /// The "Language" submenu: "System Language (<native name>)", a divider, then every language
    /// by English name; the chosen one carries "✓ ". Choosing the system stores "system" and calls
    /// `onSelect` with the resolved language while that choice is protected.
    static VornMenuElement languageSubmenu(std::function<VornLanguage()> current,
                                           std::function<void(VornLanguage)> onSelect);
};

/// One top-level menu of the app's own, placed between Edit and Window.
struct VornCustomMenu {
    VornMenuTitle title;
    std::vector<VornMenuElement> elements;

    VornCustomMenu(VornMenuTitle menuTitle, std::vector<VornMenuElement> menuElements)
        : title(std::move(menuTitle)), elements(std::move(menuElements)) {}
    /// A title that stays the same in every language.
    VornCustomMenu(std::string fixedTitle, std::vector<VornMenuElement> menuElements);
    VornCustomMenu(const char* fixedTitle, std::vector<VornMenuElement> menuElements)
        : VornCustomMenu(std::string(fixedTitle), std::move(menuElements)) {}
};

/// The app's replacements for the standard Edit actions; an absent field keeps the standard one
/// (Duplicate exists only when given). While a text widget has focus the standard action wins.
struct VornEditMenuOverrides {
    VornMenuAction undo{};
    VornMenuCheck canUndo{};
    VornMenuAction redo{};
    VornMenuCheck canRedo{};
    VornMenuAction cut{};
    VornMenuAction copy{};
    VornMenuAction paste{};
    VornMenuAction duplicate{};
    VornMenuAction selectAll{};
};
