#pragma once
// A widget showing an app's emblem, square, centred in its rectangle.

#include "VornKit/Foundation/VornAppIdentity.h"

#include <QWidget>

class VornAppEmblem : public QWidget {
    Q_OBJECT

public:
    /// `size` is the emblem's edge in logical pixels; a template is tinted with the widget's
    /// foreground colour (its palette's foreground role) when painted.
    VornAppEmblem(VornAppIdentity app, double size, bool asTemplate, QWidget* parent = nullptr);

    VornAppIdentity app() const { return m_app; }
    double emblemSize() const { return m_size; }
    bool isTemplate() const { return m_asTemplate; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VornAppIdentity m_app;
    double m_size;
    bool m_asTemplate;
};
