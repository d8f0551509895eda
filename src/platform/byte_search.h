// Byte searches over a run of bytes, sixteen bytes at a time: the reader's
// search for a line's end, its count of line feeds and its copy without
// CRs, and the loop that every such search is built from.
#pragma once

#include <cstddef>

#include "platform/byte_vector.h"

// True for a line feed, a carriage return, a Ctrl-Z or a NUL: the bytes at
// which the reader stops to look.
inline bool is_line_special(char c)
{
    return c == '\n' || c == '\r' || c == 0x1A || c == '\0';
}

// The first byte among len bytes at start that is a line feed, a carriage
// return, a Ctrl-Z or a NUL, or nullptr when there is none.
const char* find_line_special(const char* start, size_t len);

// As find_line_special, but passing over NUL bytes: for the rest of a line
// whose text a NUL has ended already, where only its end matters.
const char* find_line_special_after_nul(const char* start, size_t len);

// How many of the len bytes at start equal c.
size_t count_byte(const char* start, size_t len, char c);

inline ByteVector line_special_hits(ByteVector bytes)
{
    return (bytes_equal(bytes, '\n') | bytes_equal(bytes, '\r')) | (bytes_equal(bytes, 0x1A) | bytes_equal(bytes, '\0'));
}

// Copies the n bytes at from to to, every CR left out, and returns how many
// were copied; to may be written up to n bytes, no further.
size_t copy_without_carriage_returns(const char* from, size_t n, char* to);

// The first byte at or after start, among len, for which the vector
// classifier hits (or, one byte at a time, byte_test holds); nullptr when
// none does.  No load reaches outside the len bytes: a run of 16 bytes or
// more ends with one load that overlaps the one before it.
template <typename VectorHits, typename ByteTest>
const char* find_first_byte(const char* start, size_t len, VectorHits vector_hits, ByteTest byte_test)
{
    if (len >= 16) {
        const char* p = start;
        const char* last_load = start + len - 16;
        for (;;) {
            unsigned mask = hit_bits(vector_hits(load_bytes(p)));
            if (mask) return p + first_hit(mask);
            if (p == last_load) return nullptr;
            p = (last_load - p >= 16) ? p + 16 : last_load;
        }
    }
    for (const char* p = start; p < start + len; ++p)
        if (byte_test(*p)) return p;
    return nullptr;
}
