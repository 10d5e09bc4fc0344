#pragma once
// The segmented control that picks an experience mode, and the clickable header of a collapsible
// group of sidebar tools. Both are stateless towards the host: they show what they are given and
// report clicks; the host changes the selection or the open state and passes it back.

#include "VornKit/Design/VornExperienceMode.h"
#include "VornKit/Runtime/VornScheduler.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class VornExperienceModeSwitcher final : public QWidget {
    Q_OBJECT
public:
    using OnSelect = std::function<void(VornExperienceMode)>;

    /// The fixed tint of the Ultra segment, whatever the accent.
    static QColor ultraTint() { return QColor(0xFF, 0x7A, 0x45); }
    /// Seconds the chosen look takes to move to a new selection.
    static constexpr double crossFadeSeconds = 0.18;

    /// An empty `modes` offers Easy and Pro. `scheduler` (the system's by default) must outlive the view.
    VornExperienceModeSwitcher(VornExperienceMode selection, std::vector<VornExperienceMode> modes, QColor accent,
                               VornLanguage language, OnSelect onSelect, QWidget* parent = nullptr,
                               VornScheduler* scheduler = nullptr);
    ~VornExperienceModeSwitcher() override;

    /// The host's new choice; the chosen look cross-fades to it.
    void setSelection(VornExperienceMode selection);
    VornExperienceMode selection() const { return m_selection; }
    const std::vector<VornExperienceMode>& modes() const { return m_modes; }
    /// More than two modes: the smaller sizes.
    bool isCompact() const { return m_modes.size() > 2; }

    /// The segment's rectangle in the widget (mirrored right to left).
    QRectF segmentRect(std::size_t index) const;
    /// The segment's tint: the accent, Ultra's own orange for Ultra.
    QColor tint(VornExperienceMode mode) const;
    /// The fill the segment is painted with now (clear when not chosen).
    QColor fillColor(std::size_t index) const;
    /// The title font of a segment after shrinking to fit (down to 85 %).
    QFont titleFont(std::size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    double fadeProgress() const;
    void tick();
    QFont baseTitleFont(bool chosen) const;
    double iconPixels() const { return isCompact() ? 10 : 11; }
    double labelSpacing() const { return isCompact() ? 3.5 : 5; }
    double labelWidth(std::size_t index, const QFont& font) const;
    QString titleText(std::size_t index) const;
    bool isChosen(std::size_t index) const { return m_modes[index] == m_selection; }

    VornExperienceMode m_selection;
    std::vector<VornExperienceMode> m_modes;
    QColor m_accent;
    VornLanguage m_language;
    OnSelect m_onSelect;
    VornScheduler& m_scheduler;
    std::optional<VornExperienceMode> m_previous; // the selection fading out
    double m_fadeStart = 0;
    VornScheduledTask m_tick;
};

class VornSidebarToolsDisclosureHeader final : public QAbstractButton {
    Q_OBJECT
public:
    /// `title` is shown as given; `badge` only while collapsed and non-empty.
    VornSidebarToolsDisclosureHeader(QString title, bool isExpanded, std::optional<QString> badge, QColor tint,
                                     std::function<void()> onToggle, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    bool showsBadge() const;
    QString title() const { return m_title; }
    /// The badge capsule's rectangle, or an empty one when it is not shown.
    QRectF badgeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString m_title;
    bool m_expanded;
    std::optional<QString> m_badge;
    QColor m_tint;
};
