#pragma once
// Counts the paint events delivered to what it watches, so a figure shows how much gets repainted.

#include <QEvent>
#include <QObject>

class BenchPaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};
