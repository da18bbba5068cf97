// SPDX-License-Identifier: GPL-3.0-or-later
// A body without a model that counts its deletions, for the tests of who deletes a match's
// objects and when.
#pragma once

#include "sim/gbody.h"

class CountedBody : public GBody {
public:
    CountedBody(GRegistry* world, int* deletions) : GBody(world, nullptr), deletions(deletions) {}
    ~CountedBody() override
    {
        if (deletions)
            *deletions += 1;
    }

    int* deletions;  // not owned; one more at the deletion; null: nobody counts
};
