// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/periodforms.h"

#include <sstream>

const std::vector<PeriodCase>& handWorkedPeriods()
{
    static const std::vector<PeriodCase> cases = {
        // (n, 0, false): every n + 1 ms. (n, 0 or 1, true): every n ms.
        {{{25, 0, false}}, {26, 26, 26}},
        {{{15, 0, false}}, {16, 16}},
        {{{1000, 0, false}}, {1001, 1001}},
        {{{5, 0, true}}, {5, 5}},
        {{{999, 1, true}}, {999, 999}},
        {{{1000, 1, true}}, {1000, 1000}},
        // (n, d, true), 2 <= d < n: a tick every n/d ms, the longer intervals spread out.
        {{{10, 3, true}}, {3, 3, 4, 3, 3, 4}},
        {{{7, 2, true}}, {3, 4, 3, 4}},
        {{{9, 4, true}}, {2, 2, 2, 3, 2, 2, 2, 3}},
        {{{8, 3, true}}, {3, 2, 3, 3, 2, 3}},  // the phase shows: not 2, 3, 3 as 8k/3 would
        {{{3 * 65536 + 32768, 65536, true}}, {3, 4, 3, 4}},  // 3.5 in 16.16 fixed point
        // (n, d, false), d > 0: every n ms, and one more on a share r/d of the intervals, r the
        // n mod d of the last (n, d, true) set-up with 2 <= d < n.
        {{{4, 5, false}}, {4, 4, 4}},                              // nothing carried
        {{{10, 3, true}, {4, 5, false}}, {4, 4, 4, 4, 5, 4}},      // 1 of 5 carried
        {{{10, 3, true}, {5, 7, false}}, {5, 5, 5, 5, 5, 5, 6}},   // 1 of 7 carried
        {{{11, 4, true}, {4, 1, false}}, {5, 5, 5}},               // 3 of 1: every interval
        {{{11, 4, true}, {2, 3, true}, {4, 1, false}}, {5, 5}},    // kept past extra ticks
        // (n, d, true), 2 <= d, n <= d: d ticks every n ms, in milliseconds one after another.
        {{{1, 3, true}}, {0, 0, 1, 0, 0, 1, 0, 0, 1}},             // three in every ms
        {{{2, 3, true}}, {1, 0, 1, 1, 0, 1}},                      // one and two in turn
        {{{2, 5, true}}, {0, 1, 0, 0, 1, 0, 1, 0, 0, 1}},          // two and three in turn
        // 1, 2, 1, 1, 2, 1 ticks in the first six ms: the first m ms hold 4m/3 ticks rounded
        // to the nearest, not rounded down (1, 1, 2, 1, 1, 2).
        {{{3, 4, true}}, {1, 0, 1, 1, 1, 0, 1, 1}},
        {{{3, 3, true}}, {1, 1, 1}},
        // Forms with a zero numerator, refused or ignored, leave the set-up as it was.
        {{{0, 5, false}}, {1, 1, 1}},
        {{{25, 0, false}, {0, 5, false}}, {26, 26}},
        {{{25, 0, false}, {0, 0, false}}, {26, 26}},
        {{{7, 2, true}, {0, 3, true}}, {3, 4, 3}},
    };
    return cases;
}

std::string describe(const std::vector<PeriodForm>& forms)
{
    std::ostringstream text;
    for (const PeriodForm& form : forms)
        text << (&form == &forms.front() ? "" : " then ") << "(" << form.numerator << ", "
             << form.denominator << ", " << (form.ratio ? "true" : "false") << ")";
    return text.str();
}

std::vector<int> differences(const std::vector<int>& times)
{
    std::vector<int> result;
    for (size_t i = 1; i < times.size(); ++i)
        result.push_back(times[i] - times[i - 1]);
    return result;
}
