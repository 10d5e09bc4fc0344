#pragma once
// Small painting and layout helpers the studio's side panels, settings sheet and tray popover share.

#include "VornKit/Localization/VornLanguage.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPainter;
class QRectF;
class QWidget;

/// The studio's accent, deep indigo's.
QColor studioAccent();
/// `colour` at `opacity` of full alpha.
QColor studioTint(QColor colour, double opacity);
/// A rounded shape filled with `fill` and bordered inside its edge with `border`.
void paintStudioShape(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& border);
/// One line of text cut with an ellipsis to `rect`'s width.
void paintStudioLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& ink,
                     const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
/// A 1-high rule in borderSubtle.
QWidget* makeStudioDivider(QWidget* parent);
/// A plain-text label in `font` and `ink`, aligned to the leading edge of the layout direction.
QLabel* makeStudioLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent);
/// `text` upper-cased by the rules of `language` (Turkish dotted and dotless i).
QString studioUpperCased(std::string_view text, VornLanguage language);

inline QString qstr(const std::string& text) { return QString::fromStdString(text); }

/// A tab of a panel's tab strip: the symbol beside the title, or above it when stacked; filled with
/// the accent while current.
class CanvasPanelTab final : public QAbstractButton {
    Q_OBJECT

public:
    CanvasPanelTab(std::string symbol, bool stacked, QWidget* parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    std::string m_symbol;
    bool m_stacked;
    bool m_current = false;
};

/// Runs `refresh` once at the next event-loop turn however often it is asked for in between; the
/// refresh calls clear() first, so a refresh run directly drops the pending one.
class CanvasCoalescedRefresh {
public:
    CanvasCoalescedRefresh(QObject* owner, std::function<void()> refresh)
        : m_owner(owner), m_refresh(std::move(refresh)) {}
    void schedule();
    void clear() { m_pending = false; }

private:
    QObject* m_owner;
    std::function<void()> m_refresh;
    bool m_pending = false;
};
