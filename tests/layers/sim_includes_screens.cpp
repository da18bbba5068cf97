// The simulation layer reaches up into the screens.
#include "screens/mmenu.h"
