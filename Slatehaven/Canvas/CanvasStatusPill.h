#pragma once
// The capsule at the canvas's bottom left: zoom percentage, node and edge counts, and a snapping
// indicator while snapping is on. It shows; it takes no input.

#include <QWidget>

#include <optional>
#include <tuple>

#include "VornKit/Localization/VornLanguage.h"

class QLabel;
class QHBoxLayout;

class CanvasStatusPill final : public QWidget {
    Q_OBJECT

public:
    explicit CanvasStatusPill(QWidget* parent = nullptr);

    void setContent(double zoom, std::size_t nodes, std::size_t edges, bool snapEnabled, VornLanguage language);

    /// "23%" for 0.225: the percentage of the zoom clamped to the viewport's range, rounded half
    /// away from zero.
    static QString zoomText(double zoom);
    /// The items shown, left to right (dividers included).
    int visibleItemCount() const;
    QString countsText() const;
    QString snapText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    QLabel* m_zoom;
    QWidget* m_countsDivider;
    QLabel* m_counts;
    QWidget* m_snapDivider;
    QWidget* m_snap;
    QLabel* m_snapLabel;
    // The last content, so a change elsewhere in the studio repaints nothing here.
    std::optional<std::tuple<double, std::size_t, std::size_t, bool, VornLanguage>> m_content;
};
