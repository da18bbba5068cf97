// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hdigest.h"

#include "app/happlication.h"
#include "match/gcomputerpilot.h"
#include "match/gengine.h"
#include "match/gship.h"
#include "screens/mmenu.h"
#include "screens/mvictory.h"

constexpr uint64_t FNV_PRIME = 0x100000001b3u;

// Each byte is xored in before the multiplication, and the product wraps modulo 2^64; swapping the
// two steps would give a different hash.
void HDigest::addBytes(const void* bytes, std::size_t count)
{
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; i++) {
        value ^= byte[i];
        value *= FNV_PRIME;
    }
}

// Which screen the application shows: the digest's first value.
enum class ScreenKind : int { NONE, MENU, DUEL, RESULT, OTHER };

// A null ship adds a single int 0 where a present one adds five values, the right and left ships
// going through the same steps.
static void addShip(HDigest& digest, const GShip* ship)
{
    if (!ship) {
        digest.add(0);
        return;
    }
    digest.add(ship->position);
    digest.add(ship->velocity);
    digest.add(ship->hitPoints);
    digest.add(ship->cooldown);
    const auto* pilot = dynamic_cast<const GComputerPilot*>(ship->controller);
    // -1 marks a ship without a computer pilot: dynamic_cast gives null both for another type of
    // controller and for a null one.
    digest.add(pilot ? pilot->countdown : -1);
}

// Each value is mixed into the result of those before it, so reordering the additions or changing
// a field's type changes the digest even for the same state.
uint64_t gameDigest(const HApplication* app)
{
    HDigest digest;
    const MScreen* screen = app ? app->current : nullptr;
    // Added before the screen is examined, so the choices count on every screen and also when app
    // is null.
    digest.add(leftChoice);
    digest.add(rightChoice);
    if (!screen) {
        digest.add(ScreenKind::NONE);
    } else if (dynamic_cast<const MMenu*>(screen)) {
        digest.add(ScreenKind::MENU);
    } else if (const auto* duel = dynamic_cast<const GEngine*>(screen)) {
        digest.add(ScreenKind::DUEL);
        digest.add(duel->paused);
        digest.add(duel->liveCount);
        digest.add(duel->scheduler.currentBucket);
        addShip(digest, duel->rightShip());
        addShip(digest, duel->leftShip());
    } else if (const auto* result = dynamic_cast<const MVictory*>(screen)) {
        digest.add(ScreenKind::RESULT);
        digest.add(result->result.rightHitPoints);
        digest.add(result->result.leftHitPoints);
        digest.add(result->elapsed);
    } else {
        digest.add(ScreenKind::OTHER);
    }
    return digest.value;
}
