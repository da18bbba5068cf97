// SPDX-License-Identifier: GPL-3.0-or-later
// The set-ups of a timed client's period, as setPeriod takes them, and a table of the ticks
// that set-ups give, worked out by hand from the rules. The wheel's tests and the naive
// scheduler's closed forms are both checked against this one table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arguments of one setPeriod call.
struct PeriodForm {
    uint32_t numerator;
    uint32_t denominator;
    bool     ratio;
};

struct PeriodCase {
    std::vector<PeriodForm> forms;      // set up in this order, before the first tick
    std::vector<int>        intervals;  // ms between successive ticks; 0: another in the same ms
};

// The hand-worked table.
const std::vector<PeriodCase>& handWorkedPeriods();

// "(10, 3, true) then (4, 5, false)": the forms as failure messages name them.
std::string describe(const std::vector<PeriodForm>& forms);

// The ms between successive tick times.
std::vector<int> differences(const std::vector<int>& times);
