// The assets layer reaches up into the match.
#include "match/gengine.h"
