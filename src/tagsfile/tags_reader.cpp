// A tags file searched in place: its header, the walk over its records,
// and the lookups by name, by binary search over its sorted lines or over
// the tables made when it is not in the order it states.
#include "tagsfile/tags_reader.h"

#include <algorithm>
#include <cstring>

#include "tagsfile/text_parts.h"

namespace {

constexpr char end_of_file_byte = '\x1a';  // Ctrl-Z ends a text file
constexpr std::string_view header_start = "!_TAG_";
constexpr std::string_view sorted_header = "!_TAG_FILE_SORTED\t";
constexpr std::string_view qualifier = "::";

unsigned char fold_to_capital(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// Compares two names in an order: by unsigned bytes, or with letters
// folded to small ones or to capitals.  The folds differ for the six
// characters between 'Z' and 'a': "a_b" comes after "aab" with letters
// folded to capitals ('A' 0x41 < '_' 0x5F) and before it with letters
// folded to small ones ('_' 0x5F < 'a' 0x61).
template <unsigned char (*fold)(unsigned char)>
int compare_with(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Equal bytes fold alike: only where they differ is the fold needed.
        if (a[i] == b[i]) continue;
        unsigned char x = fold(static_cast<unsigned char>(a[i]));
        unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

unsigned char same_byte(unsigned char c)
{
    return c;
}

unsigned char fold_to_small(unsigned char c)
{
    return fold_case(c);
}

int compare_in(TagsOrder order, std::string_view a, std::string_view b)
{
    switch (order) {
    case TagsOrder::bytes:
        return compare_with<same_byte>(a, b);
    case TagsOrder::folded_to_capitals:
        return compare_with<fold_to_capital>(a, b);
    case TagsOrder::folded:
    case TagsOrder::unsorted:
        break;
    }
    return compare_with<fold_to_small>(a, b);
}

// The name characters by byte value, looked up once per byte of a name.
struct NameChars {
    bool is[256] = {};
    constexpr NameChars()
    {
        for (int c = 0; c < 256; ++c) is[c] = is_tag_name_char(static_cast<char>(c));
    }
};
constexpr NameChars name_chars;

// The end of the line that begins at offset: its line end or the text's end.
size_t line_end(std::string_view text, size_t offset)
{
    const void* newline = std::memchr(text.data() + offset, '\n', text.size() - offset);
    return newline ? static_cast<size_t>(static_cast<const char*>(newline) - text.data()) : text.size();
}

// The line that begins at offset, without its line end and the CR bytes
// before it.
std::string_view line_from(std::string_view text, size_t offset, size_t end)
{
    std::string_view line = text.substr(offset, end - offset);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The name of the record on a line, or an empty view when the line holds
// no record: the checks of parse_record_line without reading the address.
std::string_view record_name(std::string_view line)
{
    const char* start = line.data();
    const char* tab = static_cast<const char*>(std::memchr(start, '\t', line.size()));
    if (!tab || tab == start) return {};
    size_t name_size = static_cast<size_t>(tab - start);
    // The file: at least one byte, then a TAB.
    if (name_size + 2 >= line.size() || line[name_size + 1] == '\t') return {};
    if (!std::memchr(tab + 2, '\t', line.size() - name_size - 2)) return {};
    std::string_view name = line.substr(0, name_size);
    for (char c : name)
        if (!name_chars.is[static_cast<unsigned char>(c)]) return {};
    return name;
}

// The header lines at the top of the text: the offset after them, and the
// order that "!_TAG_FILE_SORTED" states.  Without that line the records
// are taken to be in the tool's order, which its own files are.
uint32_t read_header(std::string_view text, TagsOrder& order)
{
    size_t at = 0;
    while (at < text.size() && text.substr(at, header_start.size()) == header_start) {
        size_t end = line_end(text, at);
        std::string_view line = text.substr(at, end - at);
        if (line.substr(0, sorted_header.size()) == sorted_header && line.size() > sorted_header.size()) {
            char value = line[sorted_header.size()];
            order = value == '0' ? TagsOrder::unsorted
                    : value == '1' ? TagsOrder::bytes
                    : value == '2' ? TagsOrder::folded_to_capitals
                                   : TagsOrder::unsorted;
        }
        at = end + 1;
    }
    return static_cast<uint32_t>(std::min(at, text.size()));
}

// A record found by a search over lines: its offset and name; no_record
// when there is none.
struct NamedRecord {
    size_t offset;
    std::string_view name;
};

// The first record at or after the line start from and before limit.
NamedRecord first_record(std::string_view text, size_t from, size_t limit)
{
    while (from < limit) {
        size_t end = line_end(text, from);
        std::string_view name = record_name(line_from(text, from, end));
        if (!name.empty()) return {from, name};
        from = end + 1;
    }
    return {limit, {}};
}

// The first position p in the lines [lo, hi) such that every record before
// p is "before" and none at or after it is, in a text whose records are in
// order.  A midpoint is moved back to the start of its line, and the first
// record from there decides which half is kept.
template <class Before>
size_t first_not_before(std::string_view text, size_t lo, size_t hi, Before before)
{
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        size_t start = mid;
        while (start > lo && text[start - 1] != '\n') --start;
        NamedRecord found = first_record(text, start, hi);
        if (found.offset >= hi) {
            hi = start;
        } else if (before(found.name)) {
            lo = line_end(text, found.offset) + 1;
        } else {
            hi = found.offset;
        }
    }
    return std::min(lo, text.size());
}

// Appends the offsets of the records from from on while keep(name) holds,
// until limit of them are found.
template <class Keep>
void take_while(std::string_view text, size_t from, Keep keep, std::vector<uint32_t>& out, size_t limit)
{
    while (out.size() < limit) {
        NamedRecord found = first_record(text, from, text.size());
        if (found.offset >= text.size() || !keep(found.name)) return;
        out.push_back(static_cast<uint32_t>(found.offset));
        from = line_end(text, found.offset) + 1;
    }
}

// The last record in the lines [lo, hi).
NamedRecord last_record(std::string_view text, size_t lo, size_t hi)
{
    for (size_t end = hi; end > lo;) {
        size_t start = end - 1;
        while (start > lo && text[start - 1] != '\n') --start;
        std::string_view name = record_name(line_from(text, start, line_end(text, start)));
        if (!name.empty()) return {start, name};
        end = start;
    }
    return {hi, {}};
}

// In a text sorted by bytes, the names that equal key (or begin with it, for
// a prefix) in any letter case lie in one run per spelling.  A run of depth
// d holds names that all begin with the same d bytes, a spelling of the
// first d bytes of key.  As far as its first and last names agree, so do
// all between them: the run goes that deep at once if those bytes spell
// key on, and holds no match if they do not.  Where its names differ, the
// run splits by the byte there into one run for each case of key's letter.
// So the work grows with the places where names part, not with the length
// of the key or with the 2^n spellings of a name of n letters; and the runs
// wait on a list rather than on the call stack, since the key is a name
// under the cursor of any length.
// Example: key "ab" over "AB", "Ab", "Ax", "aB", "b": the whole text splits
// at depth 0 into the run of 'A' ("AB" to "Ax") and that of 'a' ("aB");
// the 'A' run splits at depth 1 into "AB" and "Ab" ("Ax" is neither case of
// 'b'), and "aB" alone spells the key on to its end.
void each_spelling(const TagsIndex& index, std::string_view key, bool prefix, std::vector<uint32_t>& out,
                   size_t limit)
{
    struct Run {
        size_t lo, hi, depth;
    };
    std::string_view text = index.text;
    std::vector<Run> waiting = {{index.body, text.size(), 0}};
    while (!waiting.empty() && out.size() < limit) {
        Run run = waiting.back();
        waiting.pop_back();
        NamedRecord first = first_record(text, run.lo, run.hi);
        if (first.offset >= run.hi) continue;
        std::string_view last = last_record(text, run.lo, run.hi).name;
        size_t depth = run.depth;
        size_t shared = std::min({first.name.size(), last.size(), key.size()});
        while (depth < shared && first.name[depth] == last[depth] && fold_case(first.name[depth]) == fold_case(key[depth]))
            ++depth;
        if (depth < shared && first.name[depth] == last[depth]) continue;  // all part from the key here
        if (depth == key.size()) {
            // Names of exactly that length come first in their run.
            take_while(text, first.offset, [&](std::string_view name) {
                return static_cast<size_t>(name.data() - text.data()) < run.hi && (prefix || name.size() == depth);
            }, out, limit);
            continue;
        }
        unsigned char c = static_cast<unsigned char>(key[depth]);
        unsigned char other = fold_case(c) != c ? fold_case(c) : fold_to_capital(c);
        // The larger byte waits below the smaller, so that runs come out
        // in the text's order.
        const unsigned char spellings[2] = {std::max(c, other), std::min(c, other)};
        for (int i = c == other ? 1 : 0; i < 2; ++i) {
            unsigned char spelling = spellings[i];
            auto byte_at = [&](std::string_view name) { return static_cast<unsigned char>(name[depth]); };
            size_t from = first_not_before(text, first.offset, run.hi, [&](std::string_view name) {
                return name.size() <= depth || byte_at(name) < spelling;
            });
            size_t to = first_not_before(text, from, run.hi, [&](std::string_view name) {
                return name.size() <= depth || byte_at(name) <= spelling;
            });
            if (first_record(text, from, to).offset < to) waiting.push_back({from, to, depth + 1});
        }
    }
}

// The records whose name equals name in any letter case (or begins with
// it, for a prefix), searched in place in a text in its stated order.
std::vector<uint32_t> search_in_place(const TagsIndex& index, std::string_view name, bool prefix, size_t limit)
{
    std::vector<uint32_t> found;
    std::string_view text = index.text;
    if (index.order == TagsOrder::bytes) {
        each_spelling(index, name, prefix, found, limit);
        return found;
    }
    auto key = [&](std::string_view n) { return prefix ? n.substr(0, name.size()) : n; };
    size_t from = first_not_before(text, index.body, text.size(),
                                   [&](std::string_view n) { return compare_in(index.order, key(n), name) < 0; });
    take_while(text, from, [&](std::string_view n) { return equal_nocase(key(n), name); }, found, limit);
    return found;
}

// The entries of a table whose key equals name in any letter case (or
// begins with it, for a prefix); the table is sorted by folded key.
template <class Key>
std::vector<uint32_t> search_table(const std::vector<uint32_t>& table, const TagsIndex& index,
                                   std::string_view name, Key key, bool prefix, size_t limit)
{
    auto key_at = [&](uint32_t offset) {
        std::string_view k = key(record_name(line_from(index.text, offset, line_end(index.text, offset))));
        return prefix ? k.substr(0, name.size()) : k;
    };
    auto from = std::lower_bound(table.begin(), table.end(), name,
                                 [&](uint32_t entry, std::string_view n) { return compare_folded(key_at(entry), n) < 0; });
    std::vector<uint32_t> found;
    for (auto it = from; it != table.end() && found.size() < limit && equal_nocase(key_at(*it), name); ++it)
        found.push_back(*it);
    return found;
}

// Sorts record offsets by a key of their names, folded, then by offset.
// Each entry carries the first eight bytes of its folded key, packed so
// that comparing the numbers compares the bytes: "Ab" packs as 0x6162 <<
// 48, "b" as 0x62 << 56.  Most pairs are told apart by that number alone,
// without reading the names from the text again.
template <class Key>
void sort_by_folded(std::vector<uint32_t>& offsets, const TagsIndex& index, Key key)
{
    auto key_at = [&](uint32_t offset) {
        return key(record_name(line_from(index.text, offset, line_end(index.text, offset))));
    };
    struct Entry {
        uint64_t head;
        uint32_t offset;
    };
    std::vector<Entry> entries;
    entries.reserve(offsets.size());
    for (uint32_t offset : offsets) {
        std::string_view k = key_at(offset);
        uint64_t head = 0;
        for (size_t i = 0; i < 8; ++i)
            head = (head << 8) | (i < k.size() ? fold_case(static_cast<unsigned char>(k[i])) : 0u);
        entries.push_back({head, offset});
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        int order = compare_folded(key_at(a.offset), key_at(b.offset));
        return order != 0 ? order < 0 : a.offset < b.offset;
    });
    for (size_t i = 0; i < entries.size(); ++i) offsets[i] = entries[i].offset;
}

std::string_view whole_name(std::string_view name)
{
    return name;
}

// What one walk over a part of the records finds: whether they are in the
// stated order among themselves, the names of the first and the last (none
// in a part without records), and the qualified names.
struct PartFound {
    bool in_order = true;
    std::string_view first;
    std::string_view last;
    std::vector<uint32_t> qualified;
};

template <unsigned char (*fold)(unsigned char)>
void walk_part(const TagsIndex& index, size_t from, size_t to, PartFound& found)
{
    std::string_view name;
    for (RecordWalk walk(index, from, to);;) {
        uint32_t offset = walk.next_name(name);
        if (offset == no_record) break;
        if (found.last.empty()) found.first = name;
        else if (found.in_order && compare_with<fold>(found.last, name) > 0) found.in_order = false;
        found.last = name;
        if (std::memchr(name.data(), ':', name.size()) && name.find(qualifier) != std::string_view::npos)
            found.qualified.push_back(offset);
    }
}

// One walk over the records, in parts at once: whether they are in the
// stated order, and the qualified names.  The records are in order when
// each part's are and each part's last name comes at or before the next
// part's first.  The offsets of all records are taken, in a second walk,
// only for a file out of order.
template <unsigned char (*fold)(unsigned char)>
std::shared_ptr<const TagsTables> make_tables_with(const TagsIndex& index, bool in_order, size_t parts)
{
    auto tables = std::make_shared<TagsTables>();
    std::string_view text = index.text;
    std::vector<size_t> bounds = line_part_bounds(text, index.body, std::max<size_t>(parts, 1));
    std::vector<PartFound> found(bounds.size() - 1);
    walk_parts_at_once(found.size(), [&](size_t part) {
        walk_part<fold>(index, bounds[part], bounds[part + 1], found[part]);
    });
    std::string_view last;
    for (const PartFound& part : found) {
        if (!part.in_order) in_order = false;
        if (part.first.empty()) continue;
        if (!last.empty() && compare_with<fold>(last, part.first) > 0) in_order = false;
        last = part.last;
        tables->by_last_part.insert(tables->by_last_part.end(), part.qualified.begin(), part.qualified.end());
    }
    tables->in_order = in_order;
    if (!in_order) {
        std::string_view name;
        for (RecordWalk walk(index);;) {
            uint32_t offset = walk.next_name(name);
            if (offset == no_record) break;
            tables->by_name.push_back(offset);
        }
        sort_by_folded(tables->by_name, index, whole_name);
    }
    sort_by_folded(tables->by_last_part, index, last_name_part);
    return tables;
}

// The offset of the first Ctrl-Z byte, or npos.  The search reads every
// page of a mapped file, the first time each is read: a large text is
// searched in parts at once, and the first part that holds one tells.
size_t first_end_of_file_byte(std::string_view text)
{
    size_t parts = text_parts_for(text.size());
    size_t part_size = text.size() / parts + 1;
    std::vector<size_t> found(parts, std::string_view::npos);
    walk_parts_at_once(parts, [&](size_t part) {
        size_t from = std::min(text.size(), part * part_size);
        found[part] = text.substr(0, std::min(text.size(), from + part_size)).find(end_of_file_byte, from);
    });
    return *std::min_element(found.begin(), found.end());
}

}  // namespace

std::shared_ptr<const TagsTables> make_tables(const TagsIndex& index, size_t parts)
{
    switch (index.order) {
    case TagsOrder::bytes:
        return make_tables_with<same_byte>(index, true, parts);
    case TagsOrder::folded_to_capitals:
        return make_tables_with<fold_to_capital>(index, true, parts);
    case TagsOrder::folded:
        return make_tables_with<fold_to_small>(index, true, parts);
    case TagsOrder::unsorted:
        break;
    }
    return make_tables_with<fold_to_small>(index, false, parts);
}

int compare_folded(std::string_view a, std::string_view b)
{
    return compare_in(TagsOrder::folded, a, b);
}

bool equal_nocase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compare_folded(a, b) == 0;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

bool contains_nocase(std::string_view text, std::string_view part)
{
    if (part.empty()) return true;
    auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                             [](char a, char b) { return fold_case(a) == fold_case(b); });
    return found != text.end();
}

std::string_view last_name_part(std::string_view name)
{
    size_t at = name.rfind(qualifier);
    return at == std::string_view::npos ? name : name.substr(at + qualifier.size());
}

TagsIndex index_tags_text(std::shared_ptr<const void> owner, std::string_view text)
{
    TagsIndex index;
    index.owner = std::move(owner);
    size_t end_of_file = first_end_of_file_byte(text);
    if (end_of_file != std::string_view::npos) text = text.substr(0, end_of_file);
    // Offsets are 32 bits and no_record is the largest.
    if (text.size() >= no_record) text = text.substr(0, text.rfind('\n', no_record - 1) + 1);
    index.text = text;
    index.body = read_header(text, index.order);
    return index;
}

TagsIndex read_tags_text(std::string text)
{
    auto owner = std::make_shared<const std::string>(std::move(text));
    return index_tags_text(owner, *owner);
}

bool record_at(const TagsIndex& index, uint32_t offset, TagsRecord& record)
{
    std::string_view text = index.text;
    if (offset < index.body || offset >= text.size() || (offset > 0 && text[offset - 1] != '\n')) return false;
    return parse_record_line(line_from(text, offset, line_end(text, offset)), record);
}

uint32_t RecordWalk::next(TagsRecord& record)
{
    std::string_view text = index_.text;
    while (at_ < to_) {
        size_t start = at_;
        size_t end = line_end(text, start);
        at_ = end + 1;
        if (parse_record_line(line_from(text, start, end), record)) return static_cast<uint32_t>(start);
    }
    return no_record;
}

uint32_t RecordWalk::next_name(std::string_view& name)
{
    std::string_view text = index_.text;
    while (at_ < to_) {
        size_t start = at_;
        size_t end = line_end(text, start);
        at_ = end + 1;
        name = record_name(line_from(text, start, end));
        if (!name.empty()) return static_cast<uint32_t>(start);
    }
    return no_record;
}

const TagsTables& tables_of(const TagsIndex& index)
{
    if (!index.tables) index.tables = make_tables(index, text_parts_for(index.text.size() - index.body));
    return *index.tables;
}

std::vector<uint32_t> find_tags(const TagsIndex& index, std::string_view name, bool ignore_case)
{
    const TagsTables& tables = tables_of(index);
    std::vector<uint32_t> found = tables.in_order ? search_in_place(index, name, false, SIZE_MAX)
                                                  : search_table(tables.by_name, index, name, whole_name, false, SIZE_MAX);
    std::vector<uint32_t> last = search_table(tables.by_last_part, index, name, last_name_part, false, SIZE_MAX);
    found.insert(found.end(), last.begin(), last.end());
    auto name_at = [&](uint32_t offset) { return record_name(line_from(index.text, offset, line_end(index.text, offset))); };
    auto wrong_case = [&](uint32_t offset) {
        std::string_view n = name_at(offset);
        return !ignore_case && n != name && last_name_part(n) != name;
    };
    found.erase(std::remove_if(found.begin(), found.end(), wrong_case), found.end());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<uint32_t> find_tags_with_prefix(const TagsIndex& index, std::string_view prefix, size_t limit)
{
    const TagsTables& tables = tables_of(index);
    if (tables.in_order) return search_in_place(index, prefix, true, limit);
    return search_table(tables.by_name, index, prefix, whole_name, true, limit);
}
