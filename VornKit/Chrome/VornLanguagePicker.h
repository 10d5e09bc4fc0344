#pragma once
// Where the user picks the interface language: a drop-down for settings screens and a capsule
// button with a menu. Both offer "System Language (…)" and every language, keep the stored
// preference in step with the choice and tell their owner the language now in effect. The owner
// passes its current language in (`setLanguage`) and gets the new one through `onSelect`.
// Main thread only.

#include "VornKit/Localization/VornLanguage.h"

#include <QComboBox>
#include <QToolButton>

#include <functional>
#include <optional>

class QMenu;

/// Whether the stored preference follows the system, and the two choices both views make.
class VornLanguagePickerState {
public:
    VornLanguagePickerState() { syncFromDefaults(); }

    bool isFollowingSystem() const { return m_isFollowingSystem; }
    /// Re-reads the stored preference.
    void syncFromDefaults() { m_isFollowingSystem = VornLanguages::isFollowingSystem(); }

    /// Stores "system", then reports the resolved language while that choice is protected from
    /// what the callback does.
    void chooseSystem(const std::function<void(VornLanguage)>& onSelect);
    /// Stores `language`, then reports it.
    void chooseLanguage(VornLanguage language, const std::function<void(VornLanguage)>& onSelect);

private:
    bool m_isFollowingSystem = false;
};

/// "System Language (<native name of the system language>)" in `language`.
QString vornSystemLanguageRowLabel(VornLanguage language);

/// A font for `text` (a language's native name) led by an installed family that has its script,
/// when `base` lacks the shaping tables of that script; empty when `base` will do.
std::optional<QFont> vornFontForNativeName(const QString& text, const QFont& base);

/// Gives `widget` the language's locale (its raw value: "pt-BR", "zh-Hans").
void vornLocaleEnvironment(QWidget* widget, VornLanguage language);
/// Gives `widget` the language's writing direction (right to left for ar, fa and he).
void vornContentLayoutDirection(QWidget* widget, VornLanguage language);

class VornLanguagePicker final : public QComboBox {
    Q_OBJECT
public:
    /// Without a title the picker stays 190–260 px wide; the title ("Language" when empty) is the
    /// picker's accessible name, a label beside it is the owner's.
    explicit VornLanguagePicker(VornLanguage language, std::optional<QString> title = std::nullopt,
                                bool showTitle = false, QWidget* parent = nullptr);

    VornLanguage language() const { return m_language; }
    void setLanguage(VornLanguage language);
    QString title() const { return m_title; }
    bool isFollowingSystem() const { return m_state.isFollowingSystem(); }

    std::function<void(VornLanguage)> onSelect;

    /// The current row as the closed picker shows it in `width` pixels of `metrics`: whole when
    /// it fits, else the words beside the native name (a language's English name, the system
    /// row's "System Language") are cut at their end; the native name is never cut.
    QString shownText(const QFontMetrics& metrics, int width) const;
    /// The room of that text in the closed picker.
    int labelWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Wide enough for every row whole, each in its own font.
    void showPopup() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int labelWidth(const QStyleOptionComboBox& option) const;
    void rebuild();
    void choose(int index);
    // The row's own font (for a native name the picker's font cannot shape), else the picker's.
    QFont rowFont(int index) const;
    // The width a row of the pop-up takes to show its text whole.
    int popupRowWidth(int index) const;

    VornLanguage m_language;
    QString m_title;
    bool m_hasOwnTitle;
    VornLanguagePickerState m_state;
    bool m_rebuilding = false;
};

class VornLanguageMenuButton final : public QToolButton {
    Q_OBJECT
public:
    explicit VornLanguageMenuButton(VornLanguage language, QWidget* parent = nullptr);

    VornLanguage language() const { return m_language; }
    void setLanguage(VornLanguage language);
    bool isFollowingSystem() const { return m_state.isFollowingSystem(); }
    /// The menu, filled afresh each time it opens (and by `rebuildMenu`).
    QMenu* languageMenu() const { return m_menu; }
    void rebuildMenu();

    std::function<void(VornLanguage)> onSelect;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VornLanguage m_language;
    VornLanguagePickerState m_state;
    QMenu* m_menu;
};
