/*
 * Collects the widgets that accept Tab by walking layouts and children depth first, then links
 * each one to the next. The walk shares one list of stops and one set of visited widgets, and the
 * order of the list becomes the Tab order.
 */
#include "VornKit/Design/VornTabChain.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

#include <vector>

namespace {

struct Walk {
    std::vector<QWidget*> stops;
    QSet<const QWidget*> seen;

    void visitLayout(const QLayout& layout) {
        for (int i = 0; i < layout.count(); ++i) {
            QLayoutItem* item = layout.itemAt(i);
            if (QWidget* widget = item->widget())
                visit(*widget);
            else if (const QLayout* inner = item->layout())
                visitLayout(*inner);
        }
    }

    void visitChildren(const QWidget& widget) {
        if (const QLayout* layout = widget.layout())
            visitLayout(*layout);
        // Laid-out widgets come up again among the children; the seen set skips them, leaving
        // those outside the layout. Child windows are left out because they have a Tab chain of
        // their own.
        for (QObject* child : widget.children()) {
            auto* childWidget = qobject_cast<QWidget*>(child);
            if (childWidget != nullptr && !childWidget->isWindow())
                visit(*childWidget);
        }
    }

    void visit(QWidget& widget) {
        if (seen.contains(&widget))
            return;
        seen.insert(&widget);
        if ((widget.focusPolicy() & Qt::TabFocus) != 0 && widget.focusProxy() == nullptr)
            stops.push_back(&widget);
        visitChildren(widget);
    }
};

} // namespace

void vornChainTabStopsInLayoutOrder(QWidget& root) {
    Walk walk;
    walk.seen.insert(&root);
    walk.visitChildren(root);
    // Stops A, B, C give the pairs (A, B) and (B, C); with fewer than two stops nothing changes.
    for (std::size_t i = 1; i < walk.stops.size(); ++i)
        QWidget::setTabOrder(walk.stops[i - 1], walk.stops[i]);
}
