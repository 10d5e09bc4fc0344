/*
 * Keeps the chosen section and signals changed only on a real change.
 */
#include "Slatehaven/Studio/Panels/CanvasSidebarState.h"

void CanvasSidebarState::setSelectedSection(Section section) {
    if (m_section != section) {
        m_section = section;
        emit changed();
    }
}
