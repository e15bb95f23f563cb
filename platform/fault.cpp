// Fault injection: pending failures per kind of operation.
#include "platform/fault.h"

namespace {

struct pending {
    int skip = 0;
    int times = 0;
};

// One slot per kind before count_, indexed by the enum's value; all start at zero, so nothing
// fails until injected.
pending g_pending[int(zev_fault::count_)];

}  // namespace

void zev_fault_inject(zev_fault kind, int times, int skip)
{
    pending& p = g_pending[int(kind)];
    // Negative counts become zero, and a new injection replaces any pending one of the kind.
    p.times = times > 0 ? times : 0;
    p.skip = skip > 0 ? skip : 0;
}

bool zev_fault_hit(zev_fault kind)
{
    pending& p = g_pending[int(kind)];
    if (p.times <= 0) return false;
    // Skips are spent first: inject(write, 2, 1) lets one call through, fails the next two, then
    // passes.
    if (p.skip > 0) {
        --p.skip;
        return false;
    }
    --p.times;
    return true;
}

void zev_fault_clear()
{
    for (pending& p : g_pending) p = pending();
}
