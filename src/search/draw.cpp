// Repetition tests over the undo stack, which holds the game and the current search path.
#include <algorithm>

#include "search/search.h"

namespace {

// Counts earlier occurrences of the current position, up to `wanted`. Only even distances from
// four plies on can repeat, and nothing before the last irreversible move can.
int earlier_occurrences(int wanted) {
    int top = int(undo_top - undo_stack);
    int oldest = std::max(top - fifty, 0);
    int found = 0;
    for (int i = top - 4; i >= oldest; i -= 2) {
        const UndoRecord& r = undo_stack[i];
        if (r.key_lo == hash_lo && r.key_hi == hash_hi && ++found == wanted) return found;
    }
    return found;
}

}  // namespace

int rep2() {
    return earlier_occurrences(1) >= 1;
}

int rep3() {
    return earlier_occurrences(2) >= 2;
}
