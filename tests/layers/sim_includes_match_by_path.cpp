// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation layer reaches up into the match by a path from its own folder, past the
// include folders that keep the layers apart; the build would take it, the layers test does not.
#include "../match/controltype.h"
