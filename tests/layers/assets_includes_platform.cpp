// SPDX-License-Identifier: GPL-3.0-or-later
// The assets reach down to the platform, as they may.
#include "platform/hwindow.h"
