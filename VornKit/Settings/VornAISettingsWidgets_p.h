#pragma once
// The painted pieces of the AI settings card: capsule chips, filter chips, model rows, quick-pick
// and provider tiles, the status dot and a clickable header row. Each draws a small pure model,
// so a model list of hundreds of rows stays one widget per row.

#include "VornKit/Settings/VornCreditsRows_p.h"

#include <QAbstractButton>
#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

/// A small capsule of text in a tint, on the tint at 14 % (or a fill of its own).
struct VornAIChip {
    std::string text;
    QColor tint;
};

/// A capsule label: text, paddings, fill and an optional border.
class VornAICapsuleLabel final : public QWidget {
    Q_OBJECT
public:
    VornAICapsuleLabel(QFont font, double padX, double padY, QWidget* parent = nullptr);
    void setLook(const std::string& text, QColor textColor, QColor fill, QColor border = {});
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont m_font;
    double m_padX, m_padY;
    QString m_text;
    QColor m_textColor, m_fill, m_border;
};

/// A filter chip: accent fill when selected.
class VornAIFilterChip final : public QAbstractButton {
    Q_OBJECT
public:
    VornAIFilterChip(const std::string& title, bool selected, QColor accent, QWidget* parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool m_selected;
    QColor m_accent;
    QFont m_font;
};

/// One row of the model list.
struct VornAIModelRowLook {
    std::string name;
    std::vector<VornAIChip> badges; // beside the name
    std::string vendor;
    std::string summary; // at most two lines; none when empty
    std::vector<VornAIChip> chips;
    bool selected = false;
};

/// Where the parts of a model row's title line stand, in the row's coordinates.
struct RowTitlePlacement {
    QRectF name;                // elided to its width when the row is too narrow for it
    std::vector<QRectF> badges; // in badge order; on lines of their own when `badgesBelow`
    QRectF vendor;
    QRectF check;               // empty unless selected
    bool badgesBelow = false;
    double height = 0;          // of the title line, with the badge lines under it
};

class VornAIModelRowButton final : public QAbstractButton {
    Q_OBJECT
public:
    VornAIModelRowButton(VornAIModelRowLook look, QColor accent, QWidget* parent = nullptr);
    const VornAIModelRowLook& look() const { return m_look; }
    /// The title line as it is drawn at the row's present width.
    RowTitlePlacement titlePlacement() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    VornAIModelRowLook m_look;
    QColor m_accent;
};

/// A quick-pick tile.
struct VornAIQuickPickLook {
    std::string title;
    VornAIChip badge;
    std::string description;
    std::string modelName;
    bool selected = false;
};

class VornAIQuickPickTile final : public QAbstractButton {
    Q_OBJECT
public:
    VornAIQuickPickTile(VornAIQuickPickLook look, QColor accent, QWidget* parent = nullptr);
    const VornAIQuickPickLook& look() const { return m_look; }
    /// The badge text as it is drawn at the tile's present width (elided when it cannot fit).
    QString shownBadge() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    VornAIQuickPickLook m_look;
    QColor m_accent;
};

/// A provider tile: symbol, check mark when selected, title and subtitle.
class VornAIProviderTile final : public QAbstractButton {
    Q_OBJECT
public:
    VornAIProviderTile(std::string symbol, QColor accent, QWidget* parent = nullptr);
    void setLook(const std::string& title, const std::string& subtitle, bool selected);
    bool isSelected() const { return m_selected; }
    const std::string& title() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::string m_symbol;
    QColor m_accent;
    std::string m_title, m_subtitle;
    bool m_selected = false;
};

/// A filled circle.
class VornAIStatusDot final : public QWidget {
    Q_OBJECT
public:
    explicit VornAIStatusDot(QWidget* parent = nullptr);
    void setColor(QColor color);
    const QColor& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

/// A row whose whole rectangle takes clicks (and Space or Return once Tab has reached it).
class VornAIClickRow final : public VornCreditsClickableRow {
    Q_OBJECT
public:
    using VornCreditsClickableRow::VornCreditsClickableRow;
};

/// A filled rounded panel (error banners, the search bar), outlined when a border is given.
class VornAIPanel final : public QWidget {
    Q_OBJECT
public:
    VornAIPanel(QColor fill, double radius, QColor border = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_fill;
    double m_radius;
    QColor m_border;
};

/// A 1-pixel line in borderSubtle.
QWidget* vornAIDivider();
