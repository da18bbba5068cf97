// SPDX-License-Identifier: GPL-3.0-or-later
// Every vector function is inline in the header. This file, a source of the assets layer and
// of the fuzz targets, compiles the header on its own, which shows that it includes all it uses.
#include "assets/hvector.h"
