/*
 * Moves a menu as it shows so that it stays with its parent's window. An event filter gathers the
 * anchor, window and screen rectangles in global coordinates and hands them to a pure function.
 * That function flips, then clamps to the window, then to the screen, so the screen has the last
 * word.
 */
#include "VornKit/Design/VornPopupPlacement.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace {

class MenuPlacer final : public QObject {
public:
    explicit MenuPlacer(QMenu* menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

    // The show event comes after the menu took its geometry and before its window maps, so a
    // move here is never seen as a jump.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_menu && event->type() == QEvent::Show) {
            place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* anchor = m_menu->parentWidget();
        if (anchor == nullptr) {
            return;
        }
        const QWidget* window = anchor->window();
        const QScreen* screen = m_menu->screen();
        const QRect placed = m_menu->geometry();
        const QRect available = screen != nullptr ? screen->availableGeometry() : placed;
        const QRect target = vornPopupGeometry(placed, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()),
                                               window->frameGeometry(), available);
        if (target != placed) {
            m_menu->move(target.topLeft());
        }
    }

    QMenu* m_menu;
};

} // namespace

QRect vornPopupGeometry(const QRect& placed, const QRect& anchor, const QRect& window, const QRect& screen) {
    QRect result = placed;
    if (result.right() > window.right()) {
        result.moveRight(anchor.right());
    } else if (result.left() < window.left()) {
        result.moveLeft(anchor.left());
    }
    if (result.width() <= window.width()) {
        // QRect::right() is left + width - 1, hence the + 1: in a window spanning 100 to 899, a
        // 200-wide menu may start at 700 at most. The width test keeps the lower bound from
        // exceeding the upper, which std::clamp requires.
        result.moveLeft(std::clamp(result.left(), window.left(), window.right() - result.width() + 1));
    }
    // With max applied last, a menu larger than the screen keeps its left and top edges visible.
    result.moveLeft(std::max(std::min(result.left(), screen.right() - result.width() + 1), screen.left()));
    result.moveTop(std::max(std::min(result.top(), screen.bottom() - result.height() + 1), screen.top()));
    return result;
}

void vornKeepMenuInWindow(QMenu* menu) {
    // The menu owns its placer as a QObject child, so the two are destroyed together.
    new MenuPlacer(menu);
}
