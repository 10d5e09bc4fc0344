#pragma once
// A label of plain text (never read as markup) aligned by the layout direction. A QLabel on its
// own aligns by the text's direction, so an English label in a right-to-left window would stay
// on the left, away from the icon it belongs to.
#include <QLabel>

class VornPlainLabel : public QLabel {
    Q_OBJECT
public:
    VornPlainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = false,
                   QWidget* parent = nullptr);

    /// `AlignLeading`/`AlignTrailing` (and centre) in the layout direction, kept on direction
    /// changes; the default is leading, vertically centred. A later plain `setAlignment` wins.
    void setLogicalAlignment(Qt::Alignment alignment);

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply();

    Qt::Alignment m_logical = Qt::AlignLeading | Qt::AlignVCenter;
    Qt::Alignment m_applied;
};

/// A `VornPlainLabel` in that font and colour; `wrap` breaks long text into lines.
VornPlainLabel* vornPlainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = false);
