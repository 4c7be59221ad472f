/*
 * Wraps the SANE option calls so that callers can work with names, indexes and doubles. FindOption
 * turns a name into an index, and the functions behind it fetch the descriptor to convert between
 * the option's word type and double. NumberBounds and ValueAtOrAbove read only the descriptor's
 * constraint and do not touch the device's setting.
 */
#include "platform/twain/manager/SaneOptions.h"

#include <cmath>
#include <cstring>

namespace twain_manager {

namespace {

double FromWord(const SANE_Option_Descriptor* d, SANE_Word w)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

}  // namespace

int FindOption(SANE_Handle handle, const char* name)
{
    // Option 0 is SANE's count of options, so the search starts at 1 and ends at the first missing
    // descriptor. The first option of the name decides, so an inactive one gives -1.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
}

// The size test admits single values only; an option holding an array of words would overrun the
// one word that GetNumber and SetNumber pass. A null descriptor gives false.
bool IsNumberOption(const SANE_Option_Descriptor* d)
{
    return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
           d->size == static_cast<SANE_Int>(sizeof(SANE_Word));
}

// On failure `value` is left alone, so callers can put a default in it first.
bool GetNumber(SANE_Handle handle, int index, double* value)
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, index);
    if (!IsNumberOption(d))
        return false;
    SANE_Word w = 0;
    if (sane_control_option(handle, index, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return false;
    *value = FromWord(d, w);
    return true;
}

SANE_Status SetNumber(SANE_Handle handle, int index, double value, SANE_Int* info)
{
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, index);
    if (!IsNumberOption(d) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return SANE_STATUS_UNSUPPORTED;
    // An integer option takes the nearest whole number, so 299.6 is sent as 300.
    SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : static_cast<SANE_Word>(std::lround(value));
    return sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &w, info);
}

bool NumberBounds(const SANE_Option_Descriptor* d, double* minimum, double* maximum)
{
    if (!IsNumberOption(d))
        return false;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        *minimum = FromWord(d, d->constraint.range->min);
        *maximum = FromWord(d, d->constraint.range->max);
        return true;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && d->constraint.word_list[0] > 0) {
        // Element 0 is the number of values, which follow from element 1 in any order.
        const SANE_Word* list = d->constraint.word_list;
        *minimum = *maximum = FromWord(d, list[1]);
        for (int i = 1; i <= list[0]; ++i) {
            const double v = FromWord(d, list[i]);
            *minimum = std::fmin(*minimum, v);
            *maximum = std::fmax(*maximum, v);
        }
        return true;
    }
    return false;
}

double ValueAtOrAbove(const SANE_Option_Descriptor* d, double wanted)
{
    if (!IsNumberOption(d))
        return wanted;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const double lo = FromWord(d, d->constraint.range->min);
        const double hi = FromWord(d, d->constraint.range->max);
        const double quant = FromWord(d, d->constraint.range->quant);
        double v = wanted;
        // Steps count from the lower bound: with a minimum of 50 and steps of 50, 210 gives 50 + 4
        // * 50 = 250. The small subtraction stops a rounding error from pushing an exact step up
        // to the next one.
        if (quant > 0)
            v = lo + std::ceil((wanted - lo) / quant - 1e-9) * quant;
        return std::fmin(hi, std::fmax(lo, v));
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list && d->constraint.word_list[0] > 0) {
        const SANE_Word* list = d->constraint.word_list;
        bool found = false;
        double best = 0, largest = FromWord(d, list[1]);
        for (int i = 1; i <= list[0]; ++i) {
            const double v = FromWord(d, list[i]);
            largest = std::fmax(largest, v);
            // The list need not be sorted: among 75, 150 and 300, a wish for 200 gives 300, and
            // one for 600 falls back to the largest, also 300.
            if (v >= wanted - 1e-9 && (!found || v < best)) {
                best = v;
                found = true;
            }
        }
        return found ? best : largest;
    }
    return wanted;
}

}  // namespace twain_manager
