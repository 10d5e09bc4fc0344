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

QString vornSystemLanguageRowLabel(VornLanguage language) {
    return q(vornText("System Language", "Sistem Dili", language)) + QStringLiteral(" (") +
           q(nativeName(VornLanguages::systemResolved())) + QStringLiteral(")");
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
    setItemText(0, vornSystemLanguageRowLabel(m_language));
    if (m_state.isFollowingSystem()) {
        setCurrentIndex(0);
    } else {
        setCurrentIndex(findData(static_cast<int>(m_language)));
    }
    m_rebuilding = false;
}

QSize VornLanguagePicker::sizeHint() const {
    // Each row measured in its own font (QComboBox would measure them all in the picker's).
    int widest = 0;
    for (int index = 0; index < count(); ++index) {
        const QVariant own = itemData(index, Qt::FontRole);
        const QFontMetrics metrics(own.isValid() ? own.value<QFont>() : font());
        widest = std::max(widest, metrics.horizontalAdvance(itemText(index)));
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The contents' height as QComboBox takes it.
    const QSize contents(widest, std::max(fontMetrics().height(), 14) + 2);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
}

void VornLanguagePicker::showPopup() {
    // QComboBox widens its pop-up by measuring every row in the picker's own font: for that moment
    // the picker's font leads with the rows' own families. The list keeps the picker's font.
    QStringList leading;
    for (int index = 0; index < count(); ++index) {
        const QVariant own = itemData(index, Qt::FontRole);
        if (own.isValid() && !leading.contains(own.value<QFont>().families().value(0)))
            leading << own.value<QFont>().families().value(0);
    }
    if (leading.isEmpty()) return QComboBox::showPopup();
    const QFont base = font();
    view()->setFont(base);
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
        if (const auto own = vornFontForNativeName(name, m_menu->font())) m_menu->actions().back()->setFont(*own);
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
