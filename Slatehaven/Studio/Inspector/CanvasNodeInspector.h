#pragma once
// The style section for the selected nodes: header, text and shape, fill and stroke grids,
// appearance sliders, align and distribute, layer order.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include <array>
#include <vector>

class CanvasSwatchButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

/// Whole-number value text: a half goes away from zero.
long long canvasRoundedValue(double value);

class CanvasNodeInspector final : public CanvasInspectorSection {
    Q_OBJECT

public:
    CanvasNodeInspector(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);
    void refresh() override;

private:
    struct SliderRow {
        QSlider* slider = nullptr;
        QLabel* value = nullptr;
        double minimum = 0;
        double maximum = 1;
    };

    void addSlider(QWidget* group, std::string_view en, std::string_view tr, double minimum, double maximum,
                   void (*apply)(CanvasNode&, double));

    CanvasStudioViewModel& m_viewModel;
    QLabel* m_header = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_subtitle = nullptr;
    QComboBox* m_kind = nullptr;
    std::vector<CanvasSwatchButton*> m_fills;
    std::vector<CanvasSwatchButton*> m_strokes;
    std::vector<SliderRow> m_sliders;
};
