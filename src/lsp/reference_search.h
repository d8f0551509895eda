// The search behind references: every whole-word occurrence of a name in
// many files, on worker threads that each take the next file left.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "lsp/tags_set.h"
#include "lsp/word_rules.h"

// One file of a search: its path, how its words are read, and the
// client's text of it when it is open (read in place of the disk's).
struct SearchedFile {
    std::string path;
    Language language = Language::other;
    const std::string* open_text = nullptr;
};

struct ReferenceSearch {
    std::string name;
    std::vector<SearchedFile> files;
    // The places found in each file, by the file's index.
    std::vector<std::vector<Place>> found;
    std::atomic<size_t> next_file{0};
    std::atomic<size_t> files_done{0};
    std::atomic<bool> stop{false};
};

// The places of the name in one text, by the word rules of its language.
std::vector<Place> places_of_name(std::string_view text, std::string_view name, Language language,
                                  std::string& fold_buffer);

// Searches every file of the search on up to threads threads, the calling
// one among them; the others start only once the calling thread has
// searched for helpers_after and files are left.  Before each file the
// calling thread takes it asks go_on; false stops the search: the others
// stop after the file they are in.  False when the search was stopped so.
bool run_search(ReferenceSearch& search, int threads, const std::function<bool()>& go_on);

// A search that one thread ends within this starts no other: starting and
// joining a dozen threads costs more, the more so on a busy machine (one
// thread reads and searches about 10 MB a millisecond from the cache).
constexpr std::chrono::microseconds helpers_after{2000};
