#pragma once
// The floating bar over the top of the canvas: the twelve tools, the automatic layouts, undo and
// redo, the zoom controls with the current percentage, and the export menu. It keeps nothing of
// its own: every face is read from the view model on each change and every control calls one of
// its operations. Main thread only. Where its area is too narrow for one row, the tools keep the
// first row and the other controls move to a second, centred under them.

#include "Slatehaven/ViewModel/CanvasStudioViewModel.h"

#include <QColor>
#include <QToolButton>

#include <optional>
#include <string>
#include <vector>

class QBoxLayout;
class QMenu;

/// One painted control of the palette; a menu attached with setMenu opens on press.
class CanvasPaletteButton final : public QToolButton {
    Q_OBJECT

public:
    /// What the button shows; the palette sets it on every refresh.
    struct Face {
        std::string symbol{};   // VornSymbols name, or empty
        double symbolSize = 13; // pixels
        QString text{};         // drawn after the symbol
        QFont font{};
        QColor colour{};
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        QString badge{}; // the tool letter in the bottom-right corner
        QColor badgeColour{};
        double radius = 7;
        double horizontalPadding = 0; // for faces sized by their text
        bool operator==(const Face&) const = default;
    };

    explicit CanvasPaletteButton(QWidget* parent = nullptr);
    const Face& face() const { return m_face; }
    void setFace(Face face);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face m_face;
};

class CanvasToolPaletteView final : public QWidget {
    Q_OBJECT

public:
    CanvasToolPaletteView(CanvasStudioViewModel& viewModel, QColor accent, QWidget* parent = nullptr);

    /// Brings every face, enabled state, tooltip and menu up to date.
    void refresh();

    /// Tools on one row and every other control on a second, or all on one row.
    void setWrapped(bool wrapped);
    bool isWrapped() const { return m_wrapped; }
    /// The bar's width on one row, whichever way it is laid out now.
    int singleRowWidth() const;

    /// The zoom as the percentage label writes it: the status pill's text.
    static QString zoomText(double zoom);

    CanvasPaletteButton* toolButton(CanvasTool tool) const;
    CanvasPaletteButton* undoButton() const { return m_undo; }
    CanvasPaletteButton* redoButton() const { return m_redo; }
    CanvasPaletteButton* zoomOutButton() const { return m_zoomOut; }
    CanvasPaletteButton* zoomLabel() const { return m_zoomLabel; }
    CanvasPaletteButton* zoomInButton() const { return m_zoomIn; }
    CanvasPaletteButton* fitButton() const { return m_fit; }
    QMenu* layoutMenu() const { return m_layoutMenu; }
    QMenu* exportMenu() const { return m_exportMenu; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildMenus();
    void retitle();

    CanvasStudioViewModel& m_viewModel;
    QColor m_accent;
    QBoxLayout* m_rows;
    QBoxLayout* m_toolRow;
    QBoxLayout* m_actionRow;
    QWidget* m_toolsDivider;
    bool m_wrapped = false;
    std::vector<CanvasPaletteButton*> m_tools;
    CanvasPaletteButton* m_layout;
    CanvasPaletteButton* m_undo;
    CanvasPaletteButton* m_redo;
    CanvasPaletteButton* m_zoomOut;
    CanvasPaletteButton* m_zoomLabel;
    CanvasPaletteButton* m_zoomIn;
    CanvasPaletteButton* m_fit;
    CanvasPaletteButton* m_export;
    QMenu* m_layoutMenu;
    QMenu* m_exportMenu;
    std::optional<VornLanguage> m_titledLanguage;
};
