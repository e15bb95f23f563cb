// Fault injection: a test makes the next call of a kind fail, so that error paths which Linux
// does not produce on its own (a file in use, a registry write refused, a busy clipboard,
// a program that cannot start) can be exercised.
#pragma once

enum class zev_fault {
    open,       // opening a file (for reading or writing)
    write,      // writing to or renaming a file
    registry,   // any registry call
    clipboard,  // opening the clipboard
    process,    // starting a program
    count_
};

// The next `times` calls of the kind fail, after `skip` calls that succeed.
void zev_fault_inject(zev_fault kind, int times = 1, int skip = 0);

// Called by the substitute layer at each operation of the kind: true means "fail this one".
bool zev_fault_hit(zev_fault kind);

// Forgets every pending fault.
void zev_fault_clear();
