#pragma once
// The inspector's switch and segmented picker, and a pop-up filled from an enumeration.

#include "VornKit/Foundation/VornEnum.h"
#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QWidget>

#include <string>
#include <vector>

class QButtonGroup;
class VornGlassButton;

/// A small painted on/off switch with its title to the left.
class CanvasInspectorSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasInspectorSwitch(const QString& title, QColor accent, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_accent;
};

/// A glass button whose content starts at the leading edge: a symbol in the accent colour, then
/// the title on one line (elided when squeezed), then empty room to the trailing edge.
class CanvasLeadingGlassButton final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasLeadingGlassButton(const QString& title, std::string symbol, QColor accent, QFont titleFont,
                             QFont symbolFont, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    /// Where the symbol and the title are drawn.
    QRectF symbolRect() const;
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    double symbolSide() const;

    std::string m_symbol;
    QColor m_accent;
    QFont m_titleFont;
    QFont m_symbolFont;
};

/// Equal-width checkable segments; `chosen` fires on a click only, never on setCurrent.
class CanvasSegmentedPicker final : public QWidget {
    Q_OBJECT

public:
    CanvasSegmentedPicker(const std::vector<std::string>& titles, QWidget* parent = nullptr);
    void setCurrent(int index);
    int current() const;
    QAbstractButton* segment(int index) const;

signals:
    void chosen(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr double spacing = 4;
    void fitLabels();
    QButtonGroup* m_group;
    std::vector<VornGlassButton*> m_buttons;
};

/// The enumeration's titles in declared order.
template <typename Enum> std::vector<std::string> inspectorEnumTitles(VornLanguage language) {
    std::vector<std::string> titles;
    for (const auto& entry : VornEnumTraits<Enum>::cases) {
        titles.push_back(localizedTitle(entry.first, language));
    }
    return titles;
}

/// The enumeration's case at `index` in declared order.
template <typename Enum> Enum inspectorEnumCase(int index) {
    return VornEnumTraits<Enum>::cases[static_cast<std::size_t>(index)].first;
}

/// The declared position of `value`.
template <typename Enum> int inspectorEnumIndex(Enum value) {
    int index = 0;
    for (const auto& entry : VornEnumTraits<Enum>::cases) {
        if (entry.first == value) {
            return index;
        }
        ++index;
    }
    return -1;
}

/// A pop-up listing the enumeration's titles in declared order.
template <typename Enum> QComboBox* inspectorEnumPicker(VornLanguage language, QWidget* parent) {
    auto* picker = new QComboBox(parent);
    for (const std::string& title : inspectorEnumTitles<Enum>(language)) {
        picker->addItem(QString::fromStdString(title));
    }
    return picker;
}
