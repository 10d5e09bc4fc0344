#pragma once
// Layout helpers the inspector sections share: columns, captioned groups, the header row,
// fields, slider rows and rows of glass text buttons.

#include "VornKit/Localization/VornLanguage.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;
class QWidget;

/// A zero-margin vertical layout on `owner` with `spacing` between its rows.
QVBoxLayout* inspectorColumn(QWidget* owner, int spacing);
/// A column named `name` headed by its caption, `spacing` between the rows.
QWidget* inspectorGroup(QWidget* parent, const char* name, std::string_view en, std::string_view tr,
                        VornLanguage language, int spacing);
/// The section's title row: symbol and label, 12.5 px bold in the accent colour.
QWidget* inspectorHeaderRow(QWidget* parent, const std::string& symbol, QLabel* label, const QColor& accent);
/// A rounded single-line field.
QLineEdit* inspectorLineEdit(QWidget* parent, const std::string& placeholder, const QFont& font);
/// A small name followed by `control`.
QWidget* inspectorLabelledRow(QWidget* parent, const std::string& name, QWidget* control);
/// Gives the names of labelled rows stacked together one width, so their controls line up.
void inspectorAlignLabelledRows(const std::vector<QWidget*>& rows);
/// Name in a 48 box, slider, value in a 38 box.
QWidget* inspectorSliderRow(QWidget* parent, const std::string& name, QSlider* slider, QLabel* value);

struct InspectorTextButton {
    std::string symbol;
    std::string title;
    const char* name;
    std::function<void()> action;
    bool danger = false;
};
/// Equal-width glass buttons, 6 apart.
QWidget* inspectorButtonRow(QWidget* parent, std::initializer_list<InspectorTextButton> buttons);
