// The simulation layer reaches up into the match.
#include "match/gengine.h"
