#pragma once
// slatehaven:// links reach the studio without an install: when no installed desktop entry
// handles the scheme, the studio writes its own for this user, naming the running program.

class VornAppLogger;

/// A few seconds after launch, on the main thread: registers the studio as the scheme's handler
/// for this user when nothing installed handles it, and logs what it did. `logger` must outlive
/// the event loop.
void slatehavenScheduleLinkRegistration(VornAppLogger& logger);
