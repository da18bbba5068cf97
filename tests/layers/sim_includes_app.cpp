// The simulation layer reaches up into the application.
#include "app/happlication.h"
