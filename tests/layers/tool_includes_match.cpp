// SPDX-License-Identifier: GPL-3.0-or-later
// A tool of the assets, built as the tools are, that reaches for the game's duel: refused.
#include "match/gengine.h"
