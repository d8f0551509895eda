// A large tags text cut into parts of whole lines, each walked on a thread
// of its own at the same time, for the walks that read every record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <future>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/processors.h"

// A part is at least this large, so that a small text is walked on the
// thread that asks, and at most this many parts are walked at once.
constexpr size_t smallest_text_part = 8 * 1024 * 1024;
constexpr size_t most_text_parts = 4;

// How many parts a text of this many bytes is walked in: 1 below twice the
// smallest part, more as it grows, never more than the processors.
inline size_t text_parts_for(size_t bytes)
{
    size_t processors = static_cast<size_t>(available_processors());
    return std::clamp<size_t>(bytes / smallest_text_part, 1, std::min(most_text_parts, processors));
}

// The bounds of parts of text[from, end) that begin at line starts, parts
// + 1 of them from from to text.size(); a part may be empty.  Example:
// "a\nbb\nc\n" from 0 in 2 parts cuts near the middle, at byte 3 inside
// "bb", moves on to the next line start, and gives {0, 5, 7}.
inline std::vector<size_t> line_part_bounds(std::string_view text, size_t from, size_t parts)
{
    std::vector<size_t> bounds = {from};
    for (size_t part = 1; part < parts; ++part) {
        size_t at = std::max(bounds.back(), from + (text.size() - from) / parts * part);
        if (at > 0 && at < text.size() && text[at - 1] != '\n') {
            const void* newline = std::memchr(text.data() + at, '\n', text.size() - at);
            at = newline ? static_cast<size_t>(static_cast<const char*>(newline) - text.data()) + 1 : text.size();
        }
        bounds.push_back(at);
    }
    bounds.push_back(std::max(bounds.back(), text.size()));
    return bounds;
}

// Runs walk(part) for every part from 0 to parts - 1 at once: the first on
// this thread, each other on a thread of its own, or on this one after the
// first where no thread can start.  It returns once all are done.
template <class Walk>
void walk_parts_at_once(size_t parts, const Walk& walk)
{
    std::vector<std::future<void>> others;
    std::vector<size_t> here;
    for (size_t part = 1; part < parts; ++part) {
        try {
            others.push_back(std::async(std::launch::async, [&walk, part] { walk(part); }));
        } catch (const std::system_error&) {
            here.push_back(part);
        }
    }
    walk(size_t{0});
    for (size_t part : here) walk(part);
    for (std::future<void>& other : others) other.get();
}
