/*
 * Assembles the columns, rows and fields that inspector sections are made of. Labels, sliders and
 * other controls handed in by the caller are moved into the new row, which then owns them and
 * deletes them with itself; the caller keeps its pointers to update values. Nothing is remembered
 * between calls, so the alignment of labelled rows finds their name labels again by type.
 */
#include "Slatehaven/Studio/Inspector/CanvasInspectorWidgets.h"

#include "Slatehaven/Studio/Inspector/CanvasInspectorBlocks.h"
#include "VornKit/Design/VornColor.h"
#include "VornKit/Design/VornGlassButton.h"
#include "VornKit/Design/VornSymbolView.h"
#include "VornKit/Design/VornTypography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

namespace {

// A palette is returned by value, so it is changed and set back; WindowText is the role a QLabel
// draws its text in.
void setInk(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// Passing `owner` to the constructor installs the layout, so `owner` must not have one already.
QVBoxLayout* inspectorColumn(QWidget* owner, int spacing) {
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The caller gets the widget, not the column; further rows can be added through its layout() and
// follow the caption.
QWidget* inspectorGroup(QWidget* parent, const char* name, std::string_view en, std::string_view tr,
                        VornLanguage language, int spacing) {
    auto* group = new QWidget(parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* column = inspectorColumn(group, spacing);
    column->addWidget(makeInspectorCaption(en, tr, language, group));
    return group;
}

QWidget* inspectorHeaderRow(QWidget* parent, const std::string& symbol, QLabel* label, const QColor& accent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new VornSymbolView(symbol, 14, accent, row));
    label->setParent(row);
    // Under QLabel's automatic format, text that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(vornFont(12.5, QFont::Bold));
    setInk(label, accent);
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QLineEdit* inspectorLineEdit(QWidget* parent, const std::string& placeholder, const QFont& font) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QString::fromStdString(placeholder));
    field->setFont(font);
    return field;
}

QWidget* inspectorLabelledRow(QWidget* parent, const std::string& name, QWidget* control) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(QString::fromStdString(name), row);
    label->setFont(vornFont(11));
    setInk(label, VornGlassTokens::textSecondary());
    layout->addWidget(label);
    // Parented after the name label, so the name stays the row's first QLabel even if the control
    // is a label itself; inspectorAlignLabelledRows() depends on that.
    control->setParent(row);
    layout->addWidget(control, 1);
    return row;
}

// Two passes, because the widest name is known only after all have been measured: hints of 40, 62
// and 51 give three labels of 62. Each row must contain a QLabel, as those from
// inspectorLabelledRow() do; an empty list changes nothing.
void inspectorAlignLabelledRows(const std::vector<QWidget*>& rows) {
    int width = 0;
    for (QWidget* row : rows) {
        width = std::max(width, row->findChild<QLabel*>()->sizeHint().width());
    }
    for (QWidget* row : rows) {
        row->findChild<QLabel*>()->setFixedWidth(width);
    }
}

QWidget* inspectorSliderRow(QWidget* parent, const std::string& name, QSlider* slider, QLabel* value) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(QString::fromStdString(name), row);
    label->setFont(vornFont(11));
    // Fixed boxes on both sides make stacked sliders start and end together and keep a slider from
    // changing length as its value goes from 9 to 100. In a 264 px row it gets 264 - 48 - 38 - 2 *
    // 8 = 162.
    label->setFixedWidth(48);
    setInk(label, VornGlassTokens::textSecondary());
    layout->addWidget(label, 0, Qt::AlignVCenter);
    slider->setParent(row);
    layout->addWidget(slider, 1, Qt::AlignVCenter);
    value->setParent(row);
    value->setFont(vornFont(10.5, QFont::Normal, true));
    value->setFixedWidth(38);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInk(value, VornGlassTokens::textPrimary());
    layout->addWidget(value, 0, Qt::AlignVCenter);
    return row;
}

QWidget* inspectorButtonRow(QWidget* parent, std::initializer_list<InspectorTextButton> buttons) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const InspectorTextButton& spec : buttons) {
        auto* button = new VornGlassButton(QString::fromStdString(spec.title), row);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setSymbolName(spec.symbol);
        // Ignoring the title's width and giving each button stretch 1 is what makes them equal.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (spec.danger) {
            button->setTint(VornGlassTokens::danger());
        }
        // The connection holds its own copy of the action, so the list may be gone by the time of
        // a click. With `row` as context it ends when the row is destroyed; whatever the action
        // captured must last until then.
        QObject::connect(button, &QAbstractButton::clicked, row, spec.action);
        layout->addWidget(button, 1);
    }
    return row;
}
