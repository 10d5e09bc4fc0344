#pragma once
// Emblems of the productivity apps, catalogue rows 0 to 34.

#include "VornKit/Design/VornEmblemTone.h"
#include "VornKit/Foundation/VornAppIdentity.h"

namespace VornEmblemArtworkProductivity {

/// Draws the emblem of a productivity row and returns true; any other row: nothing, false.
bool draw(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone);

} // namespace VornEmblemArtworkProductivity
