// bramblex-lsp: a language server that answers from the tags files that
// bramblex writes, over standard input and output.
#include <cstdio>
#include <cstring>

#include "lsp/server.h"
#include "platform/input_wait.h"
#include "platform/memory.h"
#include "platform/process_start.h"

namespace {

// The folded names of a tags file of a million records take some 30 MiB,
// freed on one thread and made again on another when the file changes.
constexpr size_t given_back_from = size_t{1} << 20;

constexpr const char* usage =
    "usage: bramblex-lsp [--stdio]\n"
    "A language server for the tags files of bramblex; it speaks the Language\n"
    "Server Protocol on standard input and output and is started by an editor.\n";

}  // namespace

int main(int argc, char** argv)
{
    // A client that closes its end makes writes fail instead of ending the
    // server by a signal, and the messages pass as bytes.
    prepare_process();
    give_back_large_blocks(given_back_from);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stdio") == 0) continue;  // what many clients pass
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("bramblex-lsp 1");
            return 0;
        }
        std::fprintf(stderr, "bramblex-lsp: unknown argument %s\n%s", argv[i], usage);
        return 2;
    }
    // The client's messages are waited for together with the tool's output.
    return run_server(watchable_input(0), 1);
}
