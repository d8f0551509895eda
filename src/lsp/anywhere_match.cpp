// A pattern matched at every start in a line at once: the positions that a
// piece of the pattern can end at are a set of bits, and each piece turns
// the set into the next with a few word operations per 64 positions.
#include "lsp/anywhere_match.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lsp/source_text.h"
#include "tagsfile/tags_reader.h"

namespace {

using Word = uint64_t;
constexpr size_t word_bits = 64;

// Positions 0 to last in a line (last being its length): position p is bit
// p % 64 of word p / 64.  No bit above last is ever set.
struct PositionSet {
    std::vector<Word> words;
    size_t last;
    explicit PositionSet(size_t length) : words(length / word_bits + 1, 0), last(length) {}
    void add(size_t p) { words[p / word_bits] |= Word{1} << (p % word_bits); }
    bool empty() const
    {
        return std::all_of(words.begin(), words.end(), [](Word w) { return w == 0; });
    }
    // Drops the bits above last.
    void trim()
    {
        size_t top = last % word_bits;
        if (top != word_bits - 1) words.back() &= (Word{1} << (top + 1)) - 1;
    }
    void fill()
    {
        std::fill(words.begin(), words.end(), ~Word{0});
        trim();
    }
    void keep(const PositionSet& mask)
    {
        for (size_t i = 0; i < words.size(); ++i) words[i] &= mask.words[i];
    }
    // Every position p becomes p + count; those past the end are dropped.
    void shift_up(size_t count)
    {
        size_t whole = count / word_bits;
        unsigned bits = static_cast<unsigned>(count % word_bits);
        for (size_t i = words.size(); i-- > 0;) {
            Word moved = i >= whole ? words[i - whole] << bits : 0;
            if (bits != 0 && i >= whole + 1) moved |= words[i - whole - 1] >> (word_bits - bits);
            words[i] = moved;
        }
        trim();
    }
    // Adds every position that a run of blanks reaches from one in the set.
    // A start inside a run of blank bits, added to those bits, carries
    // through the rest of the run into the position after it; exclusive or
    // with the blanks then leaves the bits from the start to that position.
    // Example: line "a  b", blanks {1, 2} = 00110 (position 0 rightmost),
    // set {1} = 00010: starts in blanks 00010, plus blanks 01000, exclusive
    // or blanks 01110, so the set becomes {1, 2, 3}.  A second start in the
    // same run may clear its own bit in the sum; the set still holds it.
    // The carry goes from word to word as in a long addition.
    void reach_through(const PositionSet& blanks)
    {
        Word carry = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            Word starts = words[i] & blanks.words[i];
            Word sum = blanks.words[i] + starts;
            Word carry_out = sum < starts ? 1 : 0;
            sum += carry;
            if (sum < carry) carry_out = 1;
            carry = carry_out;
            words[i] |= sum ^ blanks.words[i];
        }
    }
};

// One piece of a pattern: a literal code point, a run of '?' or a run of
// blanks.
struct Piece {
    enum Kind { literal, any, blanks } kind;
    char32_t literal_char;
    size_t count;  // of '?' in a run
};

std::vector<Piece> pieces_of(std::u32string_view pattern)
{
    const std::u32string blank_run(pattern_blanks.begin(), pattern_blanks.end());
    std::vector<Piece> pieces;
    while (!pattern.empty()) {
        if (pattern.substr(0, blank_run.size()) == blank_run) {
            pieces.push_back({Piece::blanks, 0, 0});
            pattern.remove_prefix(blank_run.size());
        } else if (pattern.front() == U'?') {
            if (pieces.empty() || pieces.back().kind != Piece::any) pieces.push_back({Piece::any, 0, 0});
            ++pieces.back().count;
            pattern.remove_prefix(1);
        } else {
            pieces.push_back({Piece::literal, pattern.front(), 1});
            pattern.remove_prefix(1);
        }
    }
    return pieces;
}

bool is_blank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

}  // namespace

bool pattern_occurs_in(std::u32string_view pattern, std::u32string_view line)
{
    std::vector<Piece> pieces = pieces_of(pattern);
    // The pattern's characters, each with the positions of the line that
    // hold it; one missing from the line means no match.
    std::u32string chars;
    for (const Piece& piece : pieces)
        if (piece.kind == Piece::literal) chars += piece.literal_char;
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    std::vector<PositionSet> holding(chars.size(), PositionSet(line.size()));
    std::vector<bool> seen(chars.size(), false);
    PositionSet blanks(line.size());
    for (size_t p = 0; p < line.size(); ++p) {
        if (is_blank(line[p])) blanks.add(p);
        auto found = std::lower_bound(chars.begin(), chars.end(), line[p]);
        if (found == chars.end() || *found != line[p]) continue;
        size_t index = static_cast<size_t>(found - chars.begin());
        holding[index].add(p);
        seen[index] = true;
    }
    if (std::find(seen.begin(), seen.end(), false) != seen.end()) return false;
    PositionSet at(line.size());
    at.fill();  // the pattern may begin anywhere
    for (const Piece& piece : pieces) {
        switch (piece.kind) {
        case Piece::any:
            at.shift_up(piece.count);
            break;
        case Piece::blanks:
            at.reach_through(blanks);
            break;
        case Piece::literal: {
            size_t index = static_cast<size_t>(std::lower_bound(chars.begin(), chars.end(), piece.literal_char) - chars.begin());
            at.keep(holding[index]);
            at.shift_up(1);
            break;
        }
        }
        if (at.empty()) return false;
    }
    return true;
}

std::u32string code_points(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        size_t length = utf8_sequence_length(utf8, i);
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        if (length <= 1) {
            out += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        char32_t c = lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += c;
        i += length;
    }
    return out;
}
