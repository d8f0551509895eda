// The registry of the streams open in this process, so that the abort path
// can write out and close every one, whichever thread opened it.
#pragma once

class TextFile;

// The links by which a stream is kept in the registry; part of the stream.
struct OpenFileLinks {
    TextFile* file = nullptr;
    OpenFileLinks* next = nullptr;
    OpenFileLinks* prev = nullptr;
};

// Enters file, whose links are links, into the registry.
void add_open_file(OpenFileLinks& links, TextFile& file);

// Takes the stream of links out of the registry; links not in it are left.
void remove_open_file(OpenFileLinks& links);

// One stream of the registry, or nullptr when none is open.
TextFile* any_open_file();
