#pragma once
// A card with the machine's memory at a glance and the memory-offload app's actions: a header
// (title, status badges, Smart Offload, Thaw and Disk Lab), a physical and a virtual gauge, and
// four stat pills (swap, disk pools, sparse disk, RAM disk and frozen apps). The header puts its
// buttons beside the badges when they fit, else under them; both grids take as many columns as
// their minimum width allows. Right to left, the card mirrors.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornVirtualMemorySummary.h"
#include "VornKit/Widgets/VornSuiteWidgetCommands.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class VornGlassButton;

/// What the card shows for one snapshot.
struct VornGaugeCardModel {
    struct Gauge {
        std::string title;
        std::string value;
        double fraction = 0; // 0…1
        QColor tint;
    };
    struct Stat {
        std::string label;
        std::string value;
        std::string detail; // "" for none
        QColor tint;
    };
    struct Action {
        std::string label;
        std::string symbol;
        bool active = false;
        VornSuiteCommandKind kind;
    };

    QColor statusColor;
    std::string title;
    std::string statusBadge;    // "ACTIVE" or "STANDBY"
    bool liveBadge = false;     // "Kelvane Live"
    std::string effectiveBadge; // "" for none
    std::array<Gauge, 2> gauges;
    std::array<Stat, 4> stats;
    std::vector<Action> actions;

    /// `cliAvailable` and `installed` describe the memory-offload app; a running one counts as
    /// installed, as command files reach it.
    static VornGaugeCardModel make(const VornVirtualMemorySummary& summary, VornLanguage language,
                                   const QColor& accent, bool cliAvailable, bool installed);
    /// The gauge fill on a track `track` wide: at least 4 for any positive fraction.
    static double fillWidth(double fraction, double track);
};

class VornVirtualMemoryGaugeCard final : public QWidget {
    Q_OBJECT
public:
    VornVirtualMemoryGaugeCard(VornVirtualMemorySummary summary, VornLanguage language, QColor accent,
                               VornSuiteApp sourceApp, std::function<void(const std::string&)> onFeedback,
                               VornSuiteWidgetCommands commands = {}, QWidget* parent = nullptr);

    void setSummary(VornVirtualMemorySummary summary);
    const VornGaugeCardModel& model() const { return m_model; }
    /// True while the buttons sit beside the badges.
    bool headerIsRow() const;
    /// The action buttons, in order.
    std::vector<VornGlassButton*> actionButtons() const { return m_buttons; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Geometry;
    Geometry geometry(double width) const;
    void rebuildButtons();
    void trigger(const VornGaugeCardModel::Action& action);

    VornVirtualMemorySummary m_summary;
    VornLanguage m_language;
    QColor m_accent;
    VornSuiteApp m_sourceApp;
    std::function<void(const std::string&)> m_onFeedback;
    VornSuiteWidgetCommands m_commands;
    VornGaugeCardModel m_model;
    std::vector<VornGlassButton*> m_buttons;
};
