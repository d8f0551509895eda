// The plain-line walk's checks of the rest of a line, each in a window of
// its own that starts inside the line: after a '(' at file level, and
// after a comment mark.
#pragma once

#include "scan/line_masks.h"
#include "scan/plain_walk.h"

#if BRAMBLEX_LINE_MASKS

// A '(' at file level, at position paren of a line that reaches the
// detector: a name before it becomes pending, which the line must discard
// again with a ';' or '#' before any brace, comment or line end.  Returns
// where the name is discarded, 0 when no name becomes pending, or no_byte
// when the line is left to the full rules.
[[gnu::target("avx2,bmi,bmi2")]] size_t paren_at_file_level(const char* text, size_t len, size_t line_start,
                                                       size_t paren);

// A comment mark at bit mark_bit of the window at pos: the "/*" that opens
// a comment, or inside one the "*/" that closes it.  The rest of the line
// is looked at in a window of its own, classified by rules; counts says
// whether the braces after a comment count.
[[gnu::target("avx2,bmi,bmi2")]] Walked comment_mark(const char* text, size_t len, size_t pos, int mark_bit,
                                                WalkPosition at, const WalkState& state, uint64_t first_bytes,
                                                bool counts, const MaskRules& rules);

// The full masks' rules of each kind of walk, for the rest of a line with a
// comment mark; at_file_level tells whether the depth of a walk with C/C++
// parsing is 0 there.
MaskRules full_rules(WalkKind kind, bool at_file_level, const NibbleSet& specials);

#endif
