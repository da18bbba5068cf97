// SPDX-License-Identifier: GPL-3.0-or-later
// The platform reaches up into the assets.
#include "assets/hmodel.h"
