/*
 * Stores the chosen tab and emits changed() only when it differs.
 */
#include "Slatehaven/Studio/Panels/CanvasSettingsSheetState.h"

void CanvasSettingsSheetState::setSelectedTab(Tab tab) {
    if (m_tab != tab) {
        m_tab = tab;
        emit changed();
    }
}
