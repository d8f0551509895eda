// The search behind workspace/symbol: tag names that contain a query in
// any letter case, ranked so that a short answer holds the best of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tagsfile/tags_reader.h"

// Every record's name with its letters folded, made once per tags file so
// that a query folds only itself: the names in file order, each followed
// by a line end, which no name holds, so that one search runs over them
// all.  The name of the i-th record is text.substr(start[i], start[i + 1] -
// start[i] - 1), and as written it begins the line at offset[i] of the tags
// text, which cased views.  A search reads these alone, in order, and never
// the records, which lie scattered over the tags file's text.
struct FoldedNames {
    std::string text;
    std::string_view cased;         // the tags file's text
    std::vector<uint32_t> start;    // one more than the records: the end
    std::vector<uint32_t> offset;   // of each record's line in cased
};
// Reads only the text of the index (never its tables), so that it may run
// on another thread while the index is used; in this many parts at once,
// each on a thread of its own, with the same names for any number.  Once
// stop is set it ends soon, with only the names folded so far.  The names
// are written into the storage of room (names no longer needed) where it
// is large enough and not more than twice too large, so that its memory is
// neither given back nor asked for again; other storage is let go first.
FoldedNames fold_names(const TagsIndex& index, size_t parts = 1, const std::atomic<bool>* stop = nullptr,
                       FoldedNames room = {});

// The folded names of one reading of a tags file, made on a thread of
// their own as soon as the file is read, so that the first search, which
// comes later, finds them made; it waits for them otherwise.  Let go while
// that thread still folds (the file was written again at once), it tells
// the thread to stop, so that the next reading never waits for the whole
// folding of the old one.
class NameFolding {
public:
    NameFolding() = default;
    NameFolding(const NameFolding&) = delete;
    NameFolding& operator=(const NameFolding&) = delete;
    ~NameFolding() { stop_.store(true); }

    // Where no thread can start, the first search folds them itself.  The
    // names are written into room (see fold_names).
    void start(const TagsIndex& index, FoldedNames room = {});
    const FoldedNames& names(const TagsIndex& index);
    // Stops the folding and gives up what it made, for the names of the
    // next reading of the file to be written into.
    FoldedNames give_up();

private:
    // As many as the size of the text calls for (text_parts_for).
    static size_t parts_of(const TagsIndex& index);
    std::atomic<bool> stop_{false};  // outlives the folding, which reads it
    std::future<FoldedNames> folding_;
    std::optional<FoldedNames> names_;
};

// How well a name fits a query; a lower rank is better.
enum class MatchRank : uint8_t {
    whole,       // the name is the query
    prefix,      // the name begins with it
    word_start,  // a part of the name does: after "::" or '_', or at a capital after a small letter
    inside,      // anywhere else
};

struct SymbolMatch {
    MatchRank rank;
    uint32_t length;  // of the name: shorter names first within a rank
    uint32_t record;  // its number in the folded names
};

// The records whose name contains query (letter case folded), in record
// order, each with its rank.  An empty query matches every record, all of
// one rank and length, so that they keep the order of the tags file.
std::vector<SymbolMatch> match_symbols(const FoldedNames& folded, std::string_view query);
