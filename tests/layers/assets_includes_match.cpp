// SPDX-License-Identifier: GPL-3.0-or-later
// The assets layer reaches up into the match.
#include "match/gengine.h"
