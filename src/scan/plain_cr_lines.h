// Lines that hold a CR the reader drops (one not followed by a line feed):
// dropping it joins the bytes on either side ("PRO", CR, "C" reads as
// "PROC"), so that the window masks of the raw bytes do not show what the
// line rules read.  The skipper walks such lines in a copy of them as the
// reader reads them, every CR left out.  The copies are made with the
// window masks, where the skipper runs.
#pragma once

#include <cstddef>

// The bytes past room that copy_lines_without_crs may write.
constexpr size_t cr_copy_slack = 32;

// Whether the line at text, of the len bytes there, holds a CR that is not
// followed by a line feed before the line's end.  False when no line feed
// ends the line within one line read.
bool line_holds_lone_cr(const char* text, size_t len);

// Copies the whole lines within the first room bytes at text (of the len
// bytes there, followed by at least 64 readable bytes) into out as the
// reader reads them, every CR left out.  Stops before a line that holds a
// NUL or a Ctrl-Z, or that has no line feed within one line read or within
// room bytes.  Returns how many raw bytes were copied; kept is set to the
// bytes written to out for them.  out must hold room + cr_copy_slack bytes:
// the copy writes whole vectors, past what it keeps.
size_t copy_lines_without_crs(const char* text, size_t len, char* out, size_t room, size_t& kept);

// How many raw bytes at text hold the first kept bytes of their copy
// without CRs (text followed by 64 readable bytes), kept being the start of a line of the copy (or 0): the
// bytes up to the line feed that ends the line before it.
size_t raw_bytes_of_kept(const char* text, size_t kept);
