// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/gcontroller.h"

// Stores what derived controllers work with; the base poll() writes no flags.
GController::GController(GRegistry* world, GBody* body) : world(world), body(body)
{
}

void GController::poll()
{
}

GController::~GController() = default;
