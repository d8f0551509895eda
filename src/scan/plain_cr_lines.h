// Lines that hold a CR the reader drops (one not followed by a line feed):
// dropping it joins the bytes on either side ("PRO", CR, "C" reads as
// "PROC"), so that the window masks of the raw bytes do not show what the
// line rules read.  The skipper walks such lines in a copy of them as the
// reader reads them, every CR left out.
#pragma once

#include <cstddef>

// Whether the line at text, of the len bytes there, holds a CR that is not
// followed by a line feed before the line's end.  False when no line feed
// ends the line within one line read.
bool line_holds_lone_cr(const char* text, size_t len);

// Copies the whole lines within the first room bytes at text (of the len
// bytes there) into out as the reader reads them, every CR left out.
// Stops before a line that holds a NUL or a Ctrl-Z, or that has no line
// feed within one line read or within room bytes.  Returns how many raw bytes
// were copied; kept is set to the bytes written to out.
size_t copy_lines_without_crs(const char* text, size_t len, char* out, size_t room, size_t& kept);

// How many raw bytes at text hold the first kept bytes of their copy
// without CRs, kept being the start of a line of the copy (or 0): the
// bytes up to the line feed that ends the line before it.
size_t raw_bytes_of_kept(const char* text, size_t kept);
