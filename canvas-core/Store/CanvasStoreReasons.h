#pragma once
// Why the store could not read its folder or save a file, as the phrase that follows a colon in
// a message ("Could not save the board to disk: no space left on the device"), in a language;
// and that whole message of a failed save.

#include "VornKit/Localization/VornLanguage.h"
#include "canvas-core/Store/CanvasBoardStore.h"

#include <string>

namespace CanvasStoreReasons {

/// What was being saved: it names the thing in the reasons that concern it.
enum class Saved { board, settings };

/// A failed file-system call's errno value.
std::string ofError(int error, VornLanguage language);

/// Why the boards folder cannot be listed (CanvasBoardLibraryScan::listingError).
std::string ofListing(int error, VornLanguage language);

/// Why a save failed.
std::string ofSave(const CanvasSaveResult& result, Saved saved, VornLanguage language);

/// The whole message of a failed save: what could not be saved, then why.
std::string ofFailedSave(const CanvasSaveResult& result, Saved saved, VornLanguage language);

} // namespace CanvasStoreReasons
