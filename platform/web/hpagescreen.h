// SPDX-License-Identifier: GPL-3.0-or-later
// Which screen the game shows, for the page: its touch controls differ in the menu, the duel
// and the result. The frame steps say whether the menu is shown; of the other two screens the
// duel is the one with music, which starts with the duel and stops when the result shows
// (app/hsoundcues.cpp). The frame loop tells the page each change (Module.page.screenShown).
#pragma once

// Whether a loop of music plays now, as the game last asked (platform/web/hsound.cpp).
bool musicPlaying();
