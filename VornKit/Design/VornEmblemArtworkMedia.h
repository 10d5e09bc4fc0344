#pragma once
// Emblems of the media apps, catalogue rows 35 to 51: one routine per row, chosen by the
// renderer. Row 38 (reelharbor) has none; the renderer draws it.

#include "VornKit/Design/VornEmblemTone.h"

namespace VornEmblemArtworkMedia {

void pixelmoor(VornEmblemCanvas& canvas, const VornEmblemTone& tone);    // picture with two peaks
void slatehaven(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // viewfinder
void tonecraft(VornEmblemCanvas& canvas, const VornEmblemTone& tone);    // lens aperture
void framewell(VornEmblemCanvas& canvas, const VornEmblemTone& tone);    // edit timeline
void podglen(VornEmblemCanvas& canvas, const VornEmblemTone& tone);      // player window
void lumenforge(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // circling arrows
void vectorvale(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // document with lines
void beatquarry(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // open book
void photofen(VornEmblemCanvas& canvas, const VornEmblemTone& tone);     // mixing desk
void canvasreach(VornEmblemCanvas& canvas, const VornEmblemTone& tone);  // beamed notes
void streamhollow(VornEmblemCanvas& canvas, const VornEmblemTone& tone); // microphone
void glyphsmith(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // waveform
void colorwharf(VornEmblemCanvas& canvas, const VornEmblemTone& tone);   // Bézier curve
void soundmere(VornEmblemCanvas& canvas, const VornEmblemTone& tone);    // photo camera
/// A faceted hexagon in four colours, two of them derived from the primary.
void motionkiln(VornEmblemCanvas& canvas, const VornEmblemTone& tone);
/// A television set whose antennas and foot take colours derived from the primary.
void typesetcove(VornEmblemCanvas& canvas, const VornEmblemTone& tone);

} // namespace VornEmblemArtworkMedia
