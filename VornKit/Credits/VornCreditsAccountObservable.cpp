#include "VornKit/Credits/VornCreditsAccountObservable.h"
