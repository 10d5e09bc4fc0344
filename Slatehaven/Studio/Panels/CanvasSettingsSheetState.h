#pragma once
// Which tab the settings sheet shows. Private to one presentation of the sheet: it starts on the
// preferences every time the sheet opens.

#include "VornKit/Foundation/VornEnum.h"

#include <QObject>

#include <array>
#include <string_view>
#include <utility>

class CanvasSettingsSheetState final : public QObject {
    Q_OBJECT

public:
    enum class Tab { preferences, versionLogs };

    using QObject::QObject;

    Tab selectedTab() const { return m_tab; }
    void setSelectedTab(Tab tab);

signals:
    void changed();

private:
    Tab m_tab = Tab::preferences;
};

template <> struct VornEnumTraits<CanvasSettingsSheetState::Tab> {
    static constexpr std::array<std::pair<CanvasSettingsSheetState::Tab, std::string_view>, 2> cases{{
        {CanvasSettingsSheetState::Tab::preferences, "preferences"},
        {CanvasSettingsSheetState::Tab::versionLogs, "versionLogs"},
    }};
};
