#include "state/BandSelect.h"

BandSelect bandSelect;
