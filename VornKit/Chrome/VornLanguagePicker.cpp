#include "VornKit/Chrome/VornLanguagePicker.h"

#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornShapes.h"
#include "VornKit/Design/VornStyle.h"
#include "VornKit/Design/VornSymbols.h"
#include "VornKit/Design/VornTypography.h"
#include "VornKit/Localization/VornLocalizationStore.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QStylePainter>

#include <algorithm>

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString languageTitle(VornLanguage language) { return q(vornText("Language", "Dil", language)); }

constexpr double capsuleFontPixels = 11;
constexpr double capsuleSpacing = 4;
constexpr double capsulePaddingX = 8;
constexpr double capsulePaddingY = 4;

QFont capsuleFont() { return vornFont(capsuleFontPixels, vornSemibold, false); }

// The writing systems of the native names that need a font's own shaping tables.
std::optional<QFontDatabase::WritingSystem> shapedWritingSystem(const QString& text) {
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Devanagari: return QFontDatabase::Devanagari;
        case QChar::Script_Bengali: return QFontDatabase::Bengali;
        case QChar::Script_Tamil: return QFontDatabase::Tamil;
        case QChar::Script_Khmer: return QFontDatabase::Khmer;
        default: break;
        }
    }
    return std::nullopt;
}

} // namespace

// Qt tries a font for such a script first and warns on the terminal when it lacks the tables
// ("OpenType support missing"): a font led by a family that has the script skips that try.
std::optional<QFont> vornFontForNativeName(const QString& text, const QFont& base) {
    const auto system = shapedWritingSystem(text);
    if (!system || QFontDatabase::writingSystems(base.family()).contains(*system)) {
        return std::nullopt;
    }
    const QStringList families = QFontDatabase::families(*system);
    if (families.isEmpty()) {
        return std::nullopt;
    }
    QFont font = base;
    font.setFamilies(QStringList{families.front()} + base.families());
    return font;
}

namespace {

} // namespace

void VornLanguagePickerState::chooseSystem(const std::function<void(VornLanguage)>& onSelect) {
    m_isFollowingSystem = true;
    VornLanguages::applyFollowSystem([&] {
        if (onSelect) onSelect(VornLanguages::systemResolved());
    });
}

void VornLanguagePickerState::chooseLanguage(VornLanguage language, const std::function<void(VornLanguage)>& onSelect) {
    VornLanguages::setCurrent(language);
    m_isFollowingSystem = false;
    if (onSelect) onSelect(language);
}

namespace {

QString systemLanguageWords(VornLanguage language) { return q(vornText("System Language", "Sistem Dili", language)); }

// " (<native name of the system language>)"
QString systemLanguageTail() {
    return QStringLiteral(" (") + q(nativeName(VornLanguages::systemResolved())) + QStringLiteral(")");
}

} // namespace

QString vornSystemLanguageRowLabel(VornLanguage language) {
    return systemLanguageWords(language) + systemLanguageTail();
}

void vornLocaleEnvironment(QWidget* widget, VornLanguage language) {
    widget->setLocale(QLocale(q(localeIdentifier(language))));
}

void vornContentLayoutDirection(QWidget* widget, VornLanguage language) {
    widget->setLayoutDirection(vornLayoutDirection(language));
}

// MARK: Picker

VornLanguagePicker::VornLanguagePicker(VornLanguage language, std::optional<QString> title, bool showTitle,
                                       QWidget* parent)
    : QComboBox(parent), m_language(language), m_title(title.value_or(QString())), m_hasOwnTitle(title.has_value()) {
    setObjectName(QStringLiteral("vornLanguagePicker"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (!showTitle) {
        setMinimumWidth(190);
        setMaximumWidth(260);
    }
    connect(this, &QComboBox::activated, this, &VornLanguagePicker::choose);
    rebuild();
}

void VornLanguagePicker::setLanguage(VornLanguage language) {
    m_language = language;
    // The owner's new language may come from another view's choice: show the stored one.
    m_state.syncFromDefaults();
    rebuild();
}

void VornLanguagePicker::showEvent(QShowEvent* event) {
    m_state.syncFromDefaults();
    rebuild();
    QComboBox::showEvent(event);
}

void VornLanguagePicker::rebuild() {
    m_rebuilding = true;
    if (!m_hasOwnTitle) m_title = languageTitle(m_language);
    setAccessibleName(m_title);
    setToolTip(m_title);
    if (count() == 0) {
        addItem(QString());
        insertSeparator(1);
        for (VornLanguage candidate : VornLanguages::sortedCases()) {
            const QString name = QString::fromStdString(displayName(candidate));
            addItem(name, static_cast<int>(candidate));
            if (const auto own = vornFontForNativeName(name, font())) setItemData(count() - 1, *own, Qt::FontRole);
        }
    }
    // The system row names a language too, which may need a font of its own.
    const QString system = vornSystemLanguageRowLabel(m_language);
    setItemText(0, system);
    const auto systemFont = vornFontForNativeName(system, font());
    setItemData(0, systemFont ? QVariant(*systemFont) : QVariant(), Qt::FontRole);
    if (m_state.isFollowingSystem()) {
        setCurrentIndex(0);
    } else {
        setCurrentIndex(findData(static_cast<int>(m_language)));
    }
    m_rebuilding = false;
}

QString VornLanguagePicker::shownText(const QFontMetrics& metrics, int width) const {
    const QString whole = currentText();
    if (metrics.horizontalAdvance(whole) <= width) {
        return whole;
    }
    // The native name is what the reader looks for: the words beside it give way, at their end.
    if (currentIndex() == 0) {
        const QString words = systemLanguageWords(m_language);
        const QString tail = whole.mid(words.size()); // the row's own, as rebuild() worded it
        return metrics.elidedText(words, Qt::ElideRight,
                                  width - metrics.horizontalAdvance(tail)) +
               tail;
    }
    const QString native = q(nativeName(static_cast<VornLanguage>(currentData().toInt())));
    return native + metrics.elidedText(whole.mid(native.size()), Qt::ElideRight,
                                       width - metrics.horizontalAdvance(native));
}

void VornLanguagePicker::paintEvent(QPaintEvent*) {
    // QComboBox::paintEvent, with the label fitted rather than clipped.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(rowFont(currentIndex())); // as in the list
    option.currentText = shownText(painter.fontMetrics(), labelWidth(option));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

int VornLanguagePicker::labelWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return labelWidth(option);
}

int VornLanguagePicker::labelWidth(const QStyleOptionComboBox& option) const {
    // The style draws the label one pixel inside the edit field on each side.
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
}

QSize VornLanguagePicker::sizeHint() const {
    // Each row measured in its own font (QComboBox would measure them all in the picker's).
    int widest = 0;
    for (int index = 0; index < count(); ++index) {
        widest = std::max(widest, QFontMetrics(rowFont(index)).horizontalAdvance(itemText(index)));
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The contents' height as QComboBox takes it.
    const QSize contents(widest, std::max(fontMetrics().height(), 14) + 2);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

QFont VornLanguagePicker::rowFont(int index) const {
    const QVariant own = itemData(index, Qt::FontRole);
    return own.isValid() ? own.value<QFont>() : font();
}

int VornLanguagePicker::popupRowWidth(int index) const {
    // A row of the pop-up is laid out as a menu item: the style's margins around the text.
    QStyleOptionMenuItem option;
    option.initFrom(this);
    option.text = itemText(index);
    option.font = rowFont(index);
    option.fontMetrics = QFontMetrics(option.font);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.maxIconWidth = iconSize().width() + 4;
    const QSize text(option.fontMetrics.horizontalAdvance(option.text), option.fontMetrics.height());
    return style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, this).width();
}

void VornLanguagePicker::showPopup() {
    // QComboBox makes its pop-up as wide as the closed picker's contents, but lays the rows out as
    // menu items, with wider margins, and elides the middle of one that does not fit: the widest
    // row, in its own font and with a menu item's margins, sets the width.
    int widest = 0;
    QStringList leading;
    for (int index = 0; index < count(); ++index) {
        widest = std::max(widest, popupRowWidth(index));
        const QVariant own = itemData(index, Qt::FontRole);
        if (own.isValid() && !leading.contains(own.value<QFont>().families().value(0)))
            leading << own.value<QFont>().families().value(0);
    }
    QAbstractItemView* list = view();
    list->setMinimumWidth(widest + list->width() - list->viewport()->width());
    if (leading.isEmpty()) return QComboBox::showPopup();
    // QComboBox measures every row in the picker's own font: for that moment the picker's font
    // leads with the rows' own families. The list keeps the picker's font.
    const QFont base = font();
    list->setFont(base);
    QFont measuring = base;
    measuring.setFamilies(leading + base.families());
    setFont(measuring);
    QComboBox::showPopup();
    setFont(base);
}

void VornLanguagePicker::choose(int index) {
    if (m_rebuilding) return;
    // The language property is the binding: it takes the choice before the owner hears of it.
    const auto select = [this](VornLanguage chosen) {
        m_language = chosen;
        if (onSelect) onSelect(chosen);
    };
    if (index == 0) {
        m_state.chooseSystem(select);
    } else if (const QVariant tag = itemData(index); tag.isValid()) {
        m_state.chooseLanguage(static_cast<VornLanguage>(tag.toInt()), select);
    }
    rebuild();
}

// MARK: Menu button

VornLanguageMenuButton::VornLanguageMenuButton(VornLanguage language, QWidget* parent)
    : QToolButton(parent), m_language(language), m_menu(new QMenu(this)) {
    setObjectName(QStringLiteral("vornLanguageMenuButton"));
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    connect(m_menu, &QMenu::aboutToShow, this, &VornLanguageMenuButton::rebuildMenu);
    setLanguage(language);
}

void VornLanguageMenuButton::setLanguage(VornLanguage language) {
    m_language = language;
    m_state.syncFromDefaults();
    setToolTip(languageTitle(language));
    setAccessibleName(languageTitle(language));
    updateGeometry();
    update();
}

void VornLanguageMenuButton::rebuildMenu() {
    m_menu->clear();
    const QIcon check(VornSymbols::pixmap("checkmark", 32, VornGlassTokens::textPrimary(), 2.0));
    const auto row = [&](const QString& label, bool checked, std::function<void()> perform) {
        QAction* action = m_menu->addAction(label);
        if (const auto own = vornFontForNativeName(label, m_menu->font())) action->setFont(*own);
        if (checked) action->setIcon(check);
        connect(action, &QAction::triggered, this, std::move(perform));
    };
    const bool following = m_state.isFollowingSystem();
    // As in the picker, the button shows the choice before the owner hears of it.
    const auto select = [this](VornLanguage chosen) {
        setLanguage(chosen);
        if (onSelect) onSelect(chosen);
    };
    row(vornSystemLanguageRowLabel(m_language), following, [this, select] { m_state.chooseSystem(select); });
    m_menu->addSeparator();
    for (VornLanguage candidate : VornLanguages::sortedCases()) {
        const QString name = QString::fromStdString(displayName(candidate));
        row(name, !following && candidate == m_language,
            [this, select, candidate] { m_state.chooseLanguage(candidate, select); });
    }
}

void VornLanguageMenuButton::showEvent(QShowEvent* event) {
    m_state.syncFromDefaults();
    QToolButton::showEvent(event);
}

QSize VornLanguageMenuButton::sizeHint() const {
    const QFontMetricsF metrics(capsuleFont());
    const double text = metrics.horizontalAdvance(q(shortCode(m_language)));
    const double width = capsulePaddingX * 2 + capsuleFontPixels + capsuleSpacing + text;
    const double height = capsulePaddingY * 2 + std::max(capsuleFontPixels, metrics.height());
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void VornLanguageMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize natural = sizeHint();
    QRectF capsule(0, (height() - natural.height()) / 2.0, natural.width(), natural.height());
    if (layoutDirection() == Qt::RightToLeft) capsule.moveRight(width());
    const QPainterPath path = vornCapsule(capsule);
    painter.fillPath(path, isDown() ? VornGlassTokens::surface3() : VornGlassTokens::surface2());
    vornStrokeInside(painter, capsule, capsule.height() / 2, VornGlassTokens::borderSubtle());
    const QColor ink = VornGlassTokens::textPrimary();
    // Globe first, then the code, in reading order.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double globeX = rtl ? capsule.right() - capsulePaddingX - capsuleFontPixels : capsule.left() + capsulePaddingX;
    const QRectF globe(globeX, capsule.center().y() - capsuleFontPixels / 2, capsuleFontPixels, capsuleFontPixels);
    VornSymbols::paint(painter, globe, "globe", ink);
    const QRectF text = rtl ? QRectF(capsule.left() + capsulePaddingX, capsule.top(),
                                     globe.left() - capsuleSpacing - capsule.left() - capsulePaddingX, capsule.height())
                            : QRectF(globe.right() + capsuleSpacing, capsule.top(),
                                     capsule.right() - capsulePaddingX - globe.right() - capsuleSpacing, capsule.height());
    painter.setFont(capsuleFont());
    painter.setPen(ink);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignHCenter, q(shortCode(m_language)));
}
