// SPDX-License-Identifier: GPL-3.0-or-later
// The simulation layer reaches down to the assets, as it may.
#include "assets/hmodel.h"
