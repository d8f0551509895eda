// The tags files the server answers from: read when first needed, read
// again when they change, and the places their records describe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lsp/source_text.h"
#include "lsp/symbol_search.h"
#include "lsp/text_decoding.h"
#include "platform/mapped_file.h"
#include "tagsfile/tags_reader.h"

// Larger tags files are taken as empty.
constexpr size_t largest_tags_file = 512 * 1024 * 1024;

// Where a record's definition is: 0-based line, UTF-16 columns of the name.
struct Place {
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
};

// A source file named in a tags file: its path, and its URI for answers.
struct SourceFile {
    std::string path;
    std::string uri;
};

// One tags file and what is known of it: its text mapped and searched in
// place, and what was worked out from it so far.
struct TagsFile {
    std::string path;       // the tags file
    std::string directory;  // record file names are relative to it
    FileStamp stamp;
    // Set by a watcher's notice or a run of the tool: read again at the
    // next request whatever the stamp says, since a deleted file's stamp
    // equals that of one that never existed.
    bool stale = false;
    // Tells this reading of the tags file from every other one, so that a
    // record number handed to the client can be checked when it comes back.
    uint64_t generation = 0;
    std::shared_ptr<const MappedFile> mapping;  // none for a missing or empty file
    TagsIndex index;
    // Every name folded, for workspace symbols.
    NameFolding folding;
    // The places found so far, per record, with the stamp of the source
    // file they were found in.
    struct Resolved {
        FileStamp source;
        Place place;
    };
    std::unordered_map<uint32_t, Resolved> resolved;
    // The source file of each file name of the records, made once.
    std::unordered_map<std::string_view, SourceFile> sources;
    // The records of each file name, in file order: made by one walk at
    // the first request for a document's records.
    std::optional<std::unordered_map<std::string_view, std::vector<uint32_t>>> by_file_name;
};

// The place a record describes in the text of its source file.
Place place_in(const TagsRecord& record, std::string_view text);

// A record of one of the tags files, by the offset of its line.
struct RecordRef {
    TagsFile* tags;
    uint32_t record;
    TagsRecord get() const;
};

// The folded names of a tags file, made when first needed.
const FoldedNames& folded_names_of(TagsFile& file);

// The records of a tags file whose source file is path, in file order.
std::vector<RecordRef> records_of_source(TagsFile& file, const std::string& path);

// Drops every record after the first that names the same source file,
// name and address: a definition listed in two tags files of a tree (one
// made with -R at the root, one in its folder) is answered once, where
// the nearer file lists it.
void drop_repeated(std::vector<RecordRef>& refs);

// The text of a document the client has open, by path.
using OpenDocuments = std::map<std::string, std::string>;

class TagsSet {
public:
    // The tags file at path, read again first when it has changed since it
    // was last read (or when forced, after a watcher's notice).
    TagsFile& current(const std::string& path);
    void mark_changed(const std::string& path);
    // Lets go of every tags file for which keep says no (those of a
    // workspace folder the client removed); one asked for again is read
    // afresh.
    void forget_unless(const std::function<bool(const std::string& path)>& keep);
    bool holds(const std::string& path) const { return files_.count(path) != 0; }

    // The source file of a record; the reference holds as long as the
    // record's TagsFile does.
    static const SourceFile& source(const RecordRef& ref);
    static const std::string& source_path(const RecordRef& ref) { return source(ref).path; }
    // The places of records, each source file read once; open documents
    // are taken from the client's text.  Files and records are compared
    // as UTF-8, decoded as decoding() says.
    std::vector<Place> places(const std::vector<RecordRef>& refs, const OpenDocuments& open);

    const TextDecoding& decoding() const { return decoding_; }
    void set_decoding(TextDecoding decoding) { decoding_ = std::move(decoding); }

private:
    std::map<std::string, std::unique_ptr<TagsFile>> files_;
    uint64_t last_generation_ = 0;
    TextDecoding decoding_;
};

// A path with "." and ".." taken out, for comparing, in the server's form
// of paths (platform/path_names.h): "/a/./b/../c" gives "/a/c".
std::string normal_path(std::string_view path);

// The folder a path is in: "/a/b" gives "/a", "/a" gives "/", "C:/a" on
// Windows "C:/", a bare name "".
std::string parent_folder(std::string_view path);
