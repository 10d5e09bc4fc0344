#pragma once
// A capsule for a toolbar or window header: the machine's virtual memory in one line (swap, the
// offload app's pools, sparse disks and RAM disks), tinted by memory pressure. A click goes to the
// host's callback, or, without one, brings the memory-offload app forward. The host rebuilds it
// (or calls setSummary) from each new snapshot.

#include "VornKit/Localization/VornLanguage.h"
#include "VornKit/Suite/VornVirtualMemorySummary.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <string>

/// What the pill shows for one snapshot.
struct VornVirtualMemoryPillModel {
    std::string title;   // "VM: Swap 1.20 GB", or "VM ON" with nothing to list
    std::string symbol;  // VornSymbols name
    QColor tint;
    std::string tooltip;

    static VornVirtualMemoryPillModel make(const VornVirtualMemorySummary& summary, VornLanguage language);
};

class VornVirtualMemoryHeaderPill final : public QAbstractButton {
    Q_OBJECT
public:
    VornVirtualMemoryHeaderPill(VornVirtualMemorySummary summary, VornLanguage language,
                                std::function<void()> onTap = {}, QWidget* parent = nullptr);

    void setSummary(VornVirtualMemorySummary summary);
    const VornVirtualMemoryPillModel& model() const { return m_model; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void activate();

    VornVirtualMemorySummary m_summary;
    VornLanguage m_language;
    std::function<void()> m_onTap;
    VornVirtualMemoryPillModel m_model;
};
