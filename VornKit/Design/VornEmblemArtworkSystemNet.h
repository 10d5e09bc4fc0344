#pragma once
// Emblems of the system and network apps, catalogue rows 52 to 90.

#include "VornKit/Design/VornEmblemTone.h"
#include "VornKit/Foundation/VornAppIdentity.h"

namespace VornEmblemArtworkSystemNet {

/// Draws the emblem of a system or network row and returns true; any other row: nothing, false.
bool draw(VornAppIdentity app, VornEmblemCanvas& canvas, const VornEmblemTone& tone);

} // namespace VornEmblemArtworkSystemNet
