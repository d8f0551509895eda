// The C/C++ definition detector: a name written right before '(' at brace
// depth zero, followed later by '{' at depth zero with no ';' or '#' between.
//
// It is a heuristic over single characters, not a parser.  It does not
// handle: old-style parameter declarations (their ';' discards the name);
// a '#' line between the name and the brace; a stray '}' or an unbalanced
// '{' (in a string, a character constant or a comment that is not a block
// comment), which shifts the depth for the rest of the file; a blank
// between the name and '('.  Braces, semicolons and parentheses inside
// strings and "//" comments count like any others.
#pragma once

#include <cstddef>
#include <cstdint>

struct CDetectorState {
    int16_t brace_depth = 0;      // may become negative; wraps, never overflows
    bool pending = false;         // pending_name and pending_pattern hold a pair
    char* pending_name = nullptr;     // storage kept for reuse, 1,001 bytes
    // The line the pending name stands on, from which the record's pattern
    // is made (into c_pattern_buf) when its '{' comes; 1,001 bytes, reused.
    char* pending_pattern = nullptr;
};

// Depth 0 and nothing pending.
void c_detector_reset(CDetectorState& state);
// Frees the pending storage.
void c_detector_free(CDetectorState& state);

struct ScanContext;

// Walks the len characters of line (NUL-terminated) with the context's
// detector state, writes a C/C++ record for every definition completed on
// the line and returns how many it wrote.  The scanner hands it a copy of
// the line, in the context's c_scan_buf.
int c_detector_scan_line(ScanContext& context, const char* file_name, const char* line, size_t len);

// Makes the search pattern of a definition line: each of "*[]{}" becomes
// '?', then blanks, tabs and '?' are trimmed from the end, never the first
// character.  out must hold strlen(line) + 1 bytes.
void make_c_pattern(const char* line, char* out);
