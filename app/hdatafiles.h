// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the game opens by name, relative to the folder it plays in. Each name is written
// once, here or, for the menu's pictures of the control types, with the control types in
// match/controltype.h: the game, the test of the data folder, the art checker
// (tools/artgen/check.py) and the page's build (tools/web/page.py) all take it from there.
// Pictures that a 3DS model names for its materials are the model's business, not listed.
//
// The tools read these two headers as text (tools/artgen/game.py), so each name keeps this
// form, spaces free: `constexpr const char* NAME = "file";`, one a line, and each list
// `constexpr const char* const LIST[] = { NAME, NAME, ... };` names constants of the two files.
#pragma once

#include "match/controltype.h"

constexpr const char* SETTINGS_FILE = "kormo.txt";

// The menu; its pictures of the control types are named in match/controltype.h.
constexpr const char* MENU_BACKDROP_FILE = "menu.jpg";
constexpr const char* LOGO_FILE = "logo.3ds";

// The duel.
constexpr const char* DUEL_BACKDROP_FILE = "pozadi.jpg";
constexpr const char* RIGHT_SHIP_FILE = "ship.3ds";
constexpr const char* LEFT_SHIP_FILE = "ship2.3ds";
constexpr const char* PROJECTILE_FILE = "projectil.txt";  // loaded; nothing draws it
constexpr const char* RIGHT_LIFE_BAR_FILE = "lives_right.txt";
constexpr const char* LEFT_LIFE_BAR_FILE = "lives_left.txt";
constexpr const char* RIGHT_SHOT_FILE = "zat.3ds";
constexpr const char* LEFT_SHOT_FILE = "zat2.3ds";

// The result.
constexpr const char* LEFT_WON_FILE = "won_l.jpg";
constexpr const char* RIGHT_WON_FILE = "won_r.jpg";
constexpr const char* DRAW_FILE = "remiza.jpg";

// The sounds. The game plays without them, silently; a page fetches them after the menu's
// first picture.
constexpr const char* LEFT_SHOT_SOUND_FILE = "shot_left.wav";
constexpr const char* RIGHT_SHOT_SOUND_FILE = "shot_right.wav";
constexpr const char* LEFT_HIT_SOUND_FILE = "hit_left.wav";
constexpr const char* RIGHT_HIT_SOUND_FILE = "hit_right.wav";
constexpr const char* BOUNCE_SOUND_FILE = "bounce.wav";
constexpr const char* LOW_SOUND_FILE = "low.wav";            // a ship down to 20 hit points
constexpr const char* DESTROYED_SOUND_FILE = "destroyed.wav";  // the end of a duel
constexpr const char* CHOICE_SOUND_FILE = "choice.wav";      // the menu's change of a control
constexpr const char* START_SOUND_FILE = "start.wav";        // the menu's start of a duel
constexpr const char* WIN_SOUND_FILE = "win.wav";
constexpr const char* DRAW_SOUND_FILE = "draw.wav";
constexpr const char* MENU_MUSIC_FILE = "menu_theme.ogg";
constexpr const char* DUEL_MUSIC_FILE = "duel_theme.ogg";

// What the game opens before its menu is first drawn: the settings and the menu's own files
// (with the pictures their models name). A page downloads these first and the rest while the
// menu shows (tools/web/page.py reads this list).
constexpr const char* const MENU_FILES[] = {
    SETTINGS_FILE,       MENU_BACKDROP_FILE, ARROWS_PICTURE_FILE, WASD_PICTURE_FILE,
    COMPUTER_PICTURE_FILE, LOGO_FILE,
};

// All of them, for what checks a data folder.
constexpr const char* const DATA_FILES[] = {
    SETTINGS_FILE,       MENU_BACKDROP_FILE, ARROWS_PICTURE_FILE, WASD_PICTURE_FILE,
    COMPUTER_PICTURE_FILE, LOGO_FILE,        DUEL_BACKDROP_FILE,  RIGHT_SHIP_FILE,
    LEFT_SHIP_FILE,      PROJECTILE_FILE,    RIGHT_LIFE_BAR_FILE, LEFT_LIFE_BAR_FILE,
    RIGHT_SHOT_FILE,     LEFT_SHOT_FILE,     LEFT_WON_FILE,       RIGHT_WON_FILE,
    DRAW_FILE,
};

// The sounds, apart: effects (16-bit WAV at 44,100 Hz) and music (Ogg Vorbis loops).
constexpr const char* const SOUND_EFFECT_FILES[] = {
    LEFT_SHOT_SOUND_FILE, RIGHT_SHOT_SOUND_FILE, LEFT_HIT_SOUND_FILE, RIGHT_HIT_SOUND_FILE,
    BOUNCE_SOUND_FILE,    LOW_SOUND_FILE,        DESTROYED_SOUND_FILE, CHOICE_SOUND_FILE,
    START_SOUND_FILE,     WIN_SOUND_FILE,        DRAW_SOUND_FILE,
};
constexpr const char* const MUSIC_FILES[] = {
    MENU_MUSIC_FILE, DUEL_MUSIC_FILE,
};
