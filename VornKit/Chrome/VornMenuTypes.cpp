/*
 * Packs closures into menu elements and turns neutral modifier bits and key strings into Qt's
 * integer shortcut codes. The factories evaluate nothing themselves: titles, checks, actions and
 * item lists run when their closures are called. The language submenu is put together from the
 * other factories, and its list closure reads the current language and the stored preference on
 * each call, so the check mark is right only for the moment the list was built.
 */
#include "VornKit/Chrome/VornMenuTypes.h"

#include "VornKit/Localization/VornLocalizationStore.h"

#include <QChar>
#include <QString>

Qt::KeyboardModifiers vornQtModifiers(unsigned modifiers) {
    Qt::KeyboardModifiers result;
    if (modifiers & VornKeyModifier::command) result |= Qt::ControlModifier;
    if (modifiers & VornKeyModifier::option) result |= Qt::AltModifier;
    if (modifiers & VornKeyModifier::control) result |= Qt::MetaModifier;
    if (modifiers & VornKeyModifier::shift) result |= Qt::ShiftModifier;
    return result;
}

int vornKeyCombination(const std::string& key, unsigned modifiers) {
    const QString text = QString::fromStdString(key);
    // Returns before at(0), which needs a non-empty string, and drops the modifiers, so modifiers
    // alone never make a shortcut.
    if (text.isEmpty()) return 0;
    // Qt's key codes of printable characters are their upper-case code points.
    const int code = static_cast<int>(text.at(0).toUpper().unicode());
    // Only the first character of the key counts. "n" with command gives 0x4E for "N" joined with
    // 0x04000000 for Ctrl: 0x0400004E.
    return code | static_cast<int>(vornQtModifiers(modifiers).toInt());
}

VornMenuElement VornMenuElement::item(VornMenuTitle title, std::string keyEquivalent, unsigned modifiers,
                                      VornMenuAction action, VornMenuCheck isEnabled,
                                      VornMenuCheck isHidden, bool skipWhenEditingText) {
    // The values follow the field order of Item, not the parameter order: the action comes last.
    return {Item{std::move(title), std::move(keyEquivalent), modifiers, std::move(isEnabled),
                 std::move(isHidden), skipWhenEditingText, std::move(action)}};
}

VornMenuElement VornMenuElement::divider(VornMenuCheck isHidden) { return {Divider{std::move(isHidden)}}; }

VornMenuElement VornMenuElement::submenu(VornMenuTitle title,
                                         std::function<std::vector<VornMenuElement>()> items) {
    return {Submenu{std::move(title), std::move(items)}};
}

VornMenuElement VornMenuElement::languageSubmenu(std::function<VornLanguage()> current,
                                                 std::function<void(VornLanguage)> onSelect) {
    auto title = [current] { return vornText("Language", "Dil", current()); };
    auto items = [current, onSelect] {
        const VornLanguage language = current();
        const VornLanguage system = VornLanguages::systemResolved();
        // Read once for the whole list, so the system row and a language row are never both
        // marked.
        const bool following = VornLanguages::isFollowingSystem();
        std::vector<VornMenuElement> elements;
        elements.reserve(39);
        std::string systemTitle = following ? "✓ " : "";
        systemTitle += vornText("System Language", "Sistem Dili", language);
        systemTitle += " (";
        systemTitle += nativeName(system);
        systemTitle += ")";
        // The title is fixed when the list is built. The empty key makes the modifier argument
        // irrelevant, since vornKeyCombination returns 0 for it.
        elements.push_back(item([systemTitle] { return systemTitle; }, "", VornKeyModifier::command, [onSelect] {
            VornLanguages::applyFollowSystem([&] {
                if (onSelect) onSelect(VornLanguages::systemResolved());
            });
        }));
        elements.push_back(divider());
        for (VornLanguage candidate : VornLanguages::sortedCases()) {
            std::string text = (!following && candidate == language) ? "✓ " : "";
            text += displayName(candidate);
            elements.push_back(item([text] { return text; }, "", VornKeyModifier::command, [candidate, onSelect] {
                // The language is set before the callback runs, so an owner that reads it there
                // finds the new one.
                VornLanguages::setCurrent(candidate);
                if (onSelect) onSelect(candidate);
            }));
        }
        return elements;
    };
    return submenu(std::move(title), std::move(items));
}

VornCustomMenu::VornCustomMenu(std::string fixedTitle, std::vector<VornMenuElement> menuElements)
    : title([fixedTitle = std::move(fixedTitle)] { return fixedTitle; }), elements(std::move(menuElements)) {}
