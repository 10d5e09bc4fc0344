/*
 * Declares a panel whose constructor builds and connects the controls, and whose refresh() fills
 * them from the first selected edge.
 */
#pragma once
// The style section for the selected connectors: label, routing, dashes, arrowheads, colour.

#include "Slatehaven/Studio/Inspector/CanvasInspectorDrawerView.h"

#include <vector>

class CanvasInspectorSwitch;
class CanvasSegmentedPicker;
class CanvasSwatchButton;
class QComboBox;
class QLineEdit;

class CanvasEdgeInspector final : public CanvasInspectorSection {
    Q_OBJECT

public:
    CanvasEdgeInspector(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);
    void refresh() override;

private:
    CanvasStudioViewModel& m_viewModel;
    QLineEdit* m_label;
    CanvasSegmentedPicker* m_routing;
    CanvasInspectorSwitch* m_dashed;
    QComboBox* m_start;
    QComboBox* m_end;
    // Swatches in grid order, owned by their Qt parent and kept so refresh() can move the mark.
    std::vector<CanvasSwatchButton*> m_colours;
};
