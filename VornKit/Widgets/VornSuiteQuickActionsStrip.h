#pragma once
// Up to nine capsule chips that drive the memory-offload, process-killer and system-monitor
// sibling apps, grouped by sibling: a toolbar-wide studio bar with a title, or a compact row. The
// chips scroll sideways without bars, an edge that clips chips fading out; with no sibling
// reachable the strip shows and takes nothing. Outcomes reach the host only as status texts.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornSuiteLiveStatus.h"
#include "VornKit/Suite/VornVirtualMemorySummary.h"
#include "VornKit/Widgets/VornSuiteWidgetCommands.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QScrollArea;

struct VornQuickActionChip {
    std::string title;
    std::string symbol;
    std::string help;
    QColor tint;
    bool emphasized = false;
    VornSuiteApp target;
    VornSuiteCommandKind kind;
    std::string success; // reported for a command-file send; the fallback of a headless one

    bool operator==(const VornQuickActionChip&) const = default;
};

struct VornQuickActionsModel {
    std::vector<VornQuickActionChip> chips; // empty: nothing shown

    /// `reachable` says whether a command can reach a sibling (running, a tool or a desktop entry).
    static VornQuickActionsModel make(VornSuiteApp currentApp, const std::optional<VornVirtualMemorySummary>& vmSummary,
                                      const std::optional<DorrowLiveStatus>& killStatus, VornLanguage language,
                                      bool compact, const std::function<bool(VornSuiteApp)>& reachable);
};

class VornSuiteQuickActionsStrip final : public QWidget {
    Q_OBJECT
public:
    VornSuiteQuickActionsStrip(VornSuiteApp currentApp, std::optional<VornVirtualMemorySummary> vmSummary,
                               std::optional<DorrowLiveStatus> killStatus, VornLanguage language, bool compact,
                               std::function<void(const std::string&)> onFeedback,
                               VornSuiteWidgetCommands commands = {}, QWidget* parent = nullptr);

    /// Takes the host's latest snapshots and tests reachability again; the chips are rebuilt only
    /// when what they show changes.
    void setStatus(std::optional<VornVirtualMemorySummary> vmSummary, std::optional<DorrowLiveStatus> killStatus);
    const VornQuickActionsModel& model() const { return m_model; }
    /// The chip buttons, in order.
    std::vector<QWidget*> chipButtons() const { return m_chips; }
    /// The edges (left, right) that clip chips and so fade out.
    Qt::Edges fadedEdges() const { return m_faded; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateFade();
    void trigger(const VornQuickActionChip& chip);

    VornSuiteApp m_currentApp;
    std::optional<VornVirtualMemorySummary> m_vmSummary;
    std::optional<DorrowLiveStatus> m_killStatus;
    VornLanguage m_language;
    bool m_compact;
    std::function<void(const std::string&)> m_onFeedback;
    VornSuiteWidgetCommands m_commands;
    VornQuickActionsModel m_model;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    std::vector<QWidget*> m_chips;
    QGraphicsOpacityEffect* m_fade;
    Qt::Edges m_faded;
};
