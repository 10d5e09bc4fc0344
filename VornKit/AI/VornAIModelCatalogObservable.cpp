#include "VornKit/AI/VornAIModelCatalogObservable.h"

// Gives the interface its moc output and vtable.
