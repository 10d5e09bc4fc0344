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

/// The whole row is the hit area; a left click inside it calls `onClick`.
class VornCreditsClickableRow final : public QWidget {
public:
    explicit VornCreditsClickableRow(std::function<void()> onClick, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onClick;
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
