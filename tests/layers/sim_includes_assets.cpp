// The simulation layer reaches down to the assets, as it may.
#include "assets/hmodel.h"
