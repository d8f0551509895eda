// The tool with fault-injection seams, for the tests only.  Environment:
//   BRAMBLEX_FAIL_ALLOC=site[:n]  the n-th allocation (default 1) at site
//                                 scan_buffer, pending, line_table or sort_text fails
//   BRAMBLEX_FAIL_HANDLER=1       installing the interrupt handler fails
//   BRAMBLEX_RAISE_BEFORE_HANDLER=1  SIGINT is raised before the handler is installed
//   BRAMBLEX_RAISE_AT=point[,point2]  SIGINT is raised at each named point of the run
//   BRAMBLEX_KILL_AT=point        the run kills itself with SIGKILL at that point
//   BRAMBLEX_TAGS_DIRECTORY_AT=point  at that point "tags" is removed and a
//                                 directory holding one file takes its name
//   BRAMBLEX_TEMP_DIRECTORY_AT=point  likewise for "tags.$$$"
//   BRAMBLEX_GROW_TAGS_AT=point:n  at that point n lines are appended to
//                                 "tags", as by another program writing to it
//                                 (the last without its line end)
#include <csignal>

#include "platform/process_start.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "control/abort.h"
#include "driver/run.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "scan/scan_workers.h"

namespace {

const char* site_name(AllocSite site)
{
    switch (site) {
    case AllocSite::scan_buffer: return "scan_buffer";
    case AllocSite::pending: return "pending";
    case AllocSite::line_table: return "line_table";
    case AllocSite::sort_text: return "sort_text";
    }
    return "";
}

std::string failing_site;
long failing_call = 1;
long calls_at_site = 0;

bool fail_allocation(AllocSite site)
{
    if (failing_site != site_name(site)) return false;
    return ++calls_at_site == failing_call;
}

bool handler_install()
{
    if (getenv("BRAMBLEX_RAISE_BEFORE_HANDLER")) raise(SIGINT);
    return getenv("BRAMBLEX_FAIL_HANDLER") == nullptr;
}

bool named_in(const char* variable, const char* where)
{
    const char* points = getenv(variable);
    if (!points) return false;
    std::string list = std::string(",") + points + ",";
    return list.find(std::string(",") + where + ",") != std::string::npos;
}

// A directory holding one file, "kept", takes the name.
void turn_into_a_directory(const std::string& name)
{
    unlink(name.c_str());
    mkdir(name.c_str(), 0755);
    if (FILE* inside = fopen((name + "/kept").c_str(), "w")) fclose(inside);
}

// Appends lines Grown_000000 to Grown_<n - 1>, each a file record, to
// "tags" when the run reaches the point BRAMBLEX_GROW_TAGS_AT names; the
// last without its line end, as a program still writing it leaves it.
void grow_tags_at(const char* where)
{
    const char* setting = getenv("BRAMBLEX_GROW_TAGS_AT");
    if (!setting) return;
    std::string point = setting;
    size_t colon = point.find(':');
    if (colon == std::string::npos || point.substr(0, colon) != where) return;
    long lines = strtol(point.c_str() + colon + 1, nullptr, 10);
    FILE* tags = fopen("tags", "ab");
    if (!tags) return;
    for (long i = 0; i < lines; ++i) fprintf(tags, "Grown_%06ld\tgrown.prg\t%s", i, i + 1 < lines ? "\n" : "");
    fclose(tags);
}

void act_at(const char* where)
{
    grow_tags_at(where);
    if (named_in("BRAMBLEX_TAGS_DIRECTORY_AT", where)) turn_into_a_directory("tags");
    if (named_in("BRAMBLEX_TEMP_DIRECTORY_AT", where)) turn_into_a_directory("tags.$$$");
    if (named_in("BRAMBLEX_KILL_AT", where)) raise(SIGKILL);
    if (named_in("BRAMBLEX_RAISE_AT", where)) raise(SIGINT);
}

}  // namespace

int main(int argc, char** argv)
{
    ProgramStart started = clock_start();
    prepare_process();
    int scan_workers = 0;
    if (const char* spec = getenv("BRAMBLEX_FAIL_ALLOC")) {
        failing_site = spec;
        size_t colon = failing_site.find(':');
        if (colon != std::string::npos) {
            failing_call = strtol(failing_site.c_str() + colon + 1, nullptr, 10);
            failing_site.resize(colon);
        }
        alloc_failure_hook = fail_allocation;
    } else {
        // Injected failures count the allocations in their order, which
        // only a scan on one thread keeps.
        scan_workers = default_scan_workers();
    }
    handler_install_hook = handler_install;
    checkpoint_hook = act_at;
    return run_bramblex(argc, argv, scan_workers, started);
}
