// Passes over the lines of a source file that no rule can act on, 64 bytes
// at a time, so that the full line rules see only the lines that may matter.
#pragma once

#include <cstddef>

#include "scan/line_masks.h"
#include "scan/line_rules.h"

// How many bytes after the text the skipper may read: the rest of a line is
// classified in a window that may start at the text's last byte, and the
// classes of a window's bytes depend on the bytes after it.
constexpr size_t skipper_read_past_end = window_bytes + full_masks_read_past_window;

// text holds len raw bytes of the file, starting at the start of a line and
// followed by at least skipper_read_past_end readable bytes.  Returns how many bytes at its
// start are whole lines that the line rules would leave without effect in
// the file's present state; the next line, which may matter, starts there.
// Lines whose only effect is on the brace depth or the block-comment state
// are taken too, and that effect is applied to scan.
// Takes nothing when the context's settings turn the skipper off.
size_t skip_plain_lines(FileScan& scan, const char* text, size_t len);
