// The assets layer reaches up into the simulation.
#include "sim/gscheduler.h"
