#pragma once
// Small pieces the credits blocks share: a row that acts as one button (disclosure headers), a
// card, and a spinning progress indicator on the kit's scheduler.

#include "VornKit/Credits/VornCreditsWire.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QColor>
#include <QWidget>

#include <functional>

class VornGlassButton;

/// A glass button with an object name, so tests and hosts can find it.
VornGlassButton* vornNamedGlassButton(const char* name);

/// The health dot's colour: muted, success, warning or danger.
QColor vornHealthDotColor(VornCreditsHealthStatus health);

/// The whole row is the hit area; a left click inside it calls `onClick`. Tab reaches it like a
/// button, Space or Return then calls `onClick`, and focus draws a ring around the row.
class VornCreditsClickableRow : public QWidget {
    Q_OBJECT
public:
    explicit VornCreditsClickableRow(std::function<void()> onClick, QWidget* parent = nullptr);
    void click() { m_onClick(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> m_onClick;
};

/// A disclosure chevron: down when open, else pointing along the reading direction, resolved
/// when painted so it follows the layout direction the block ends up in.
class VornCreditsChevron final : public QWidget {
public:
    VornCreditsChevron(int pixels, QColor tint, QWidget* parent = nullptr);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    bool m_expanded = false;
};

/// A card: surface1 in a rounded rectangle of radius 10 with a borderSubtle hairline inside.
class VornCreditsPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// A three-quarter arc turning once a second while shown; `side` is 10 (mini) or 14 (small).
class VornCreditsSpinner final : public QWidget {
public:
    explicit VornCreditsSpinner(int side, QColor tint, QWidget* parent = nullptr,
                                VornScheduler& scheduler = VornScheduler::system());
    ~VornCreditsSpinner() override;

    /// Turn of the arc, 0…1.
    double phase() const { return m_phase; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();

    QColor m_tint;
    VornScheduler& m_scheduler;
    VornScheduledTask m_next;
    double m_startedAt = 0;
    double m_phase = 0;
};
