#pragma once
// Which section the sidebar shows. Private to one sidebar and never stored: a sidebar shown again
// starts on the boards.

#include "VornKit/Foundation/VornEnum.h"

#include <QObject>

#include <array>
#include <string_view>
#include <utility>

class CanvasSidebarState final : public QObject {
    Q_OBJECT

public:
    enum class Section { boards, stencils, templates };

    using QObject::QObject;

    Section selectedSection() const { return m_section; }
    void setSelectedSection(Section section);

signals:
    void changed();

private:
    Section m_section = Section::boards;
};

template <> struct VornEnumTraits<CanvasSidebarState::Section> {
    static constexpr std::array<std::pair<CanvasSidebarState::Section, std::string_view>, 3> cases{{
        {CanvasSidebarState::Section::boards, "boards"},
        {CanvasSidebarState::Section::stencils, "stencils"},
        {CanvasSidebarState::Section::templates, "templates"},
    }};
};
