// The run driver: settings, the tags file opened for appending or created,
// every file spec scanned, then the sort and the summary.
#include "driver/run.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "driver/abort.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/run_lock.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "scan/scan_state.h"
#include "scan/scanner.h"
#include "tagsfile/record_writer.h"
#include "tagsfile/sort.h"

bool (*handler_install_hook)() = nullptr;

namespace {

constexpr const char* banner =
    "BRAMBLEX v2\n"
    "Tags file builder for xBase, BASIC, assembler and C/C++ sources\n";
constexpr const char* append_question = "Add to existing TAGS file? ";
constexpr const char* creating_message = "Creating TAGS file\n";
constexpr const char* summary_format =
    "\n%" PRId64 " File%sProcessed, %" PRId64 " New Tags Generated in %" PRId64 ".%02" PRId64 " Seconds";
constexpr const char* nothing_format = "\nNo Files Processed, %s";
constexpr const char* not_generated = "TAGS file not generated";
constexpr const char* unchanged = "Existing TAGS file unchanged";

struct RunState {
    SpecList spec_list;
    int64_t line_count = 0;
    int64_t new_tags = 0;
    bool new_file = true;
};

bool install_handler()
{
    if (handler_install_hook && !handler_install_hook()) return false;
    return install_interrupt_handler();
}

bool user_wants_to_append(const SpecList& list)
{
    if (!file_exists(tags_file_name) || list.specs.front()[0] == '*') return false;
    console_printf("%s", append_question);
    int key;
    while ((key = read_key_no_echo()) == key_interrupted) abort_if_interrupted();
    abort_if_interrupted();
    console_printf("\n");
    return key == 'y' || key == 'Y';
}

// Counts the lines of the existing file and positions after its text, where
// a Ctrl-Z or the end of the file ends it.
void open_for_append(RunState& run)
{
    if (!text_open(tags_out, tags_file_name, OpenMode::update)) fatal_open(tags_file_name, errno);
    bool line_open = false;
    while (size_t len = text_read_line(tags_out, scan_buffers.line_buf, line_read_limit)) {
        abort_if_interrupted();
        bool ends_line = scan_buffers.line_buf[len - 1] == '\n';
        if (ends_line) run.line_count += 1;
        line_open = !ends_line;
    }
    if (line_open) {
        run.line_count += 1;
        supply_line_end_before_first_record();
    }
    // Appending after a failed read would cut off the lines not counted.
    if (tags_out.read_error) fatal_read(tags_file_name, tags_out.read_error);
    bool cut_after = tags_out.saw_ctrl_z;
    if (!text_seek_for_append(tags_out, tags_out.text_end_offset, cut_after))
        fatal_open(tags_file_name, errno);
    run.new_file = false;
}

void open_for_create()
{
    console_printf("%s", creating_message);
    if (!text_open(tags_out, tags_file_name, OpenMode::create_update)) fatal_open(tags_file_name, errno);
}

void print_summary(const RunState& run)
{
    int64_t elapsed = clock_hundredths();
    console_printf(summary_format, files_processed, files_processed == 1 ? " " : "s ", run.new_tags,
                   elapsed / 100, elapsed % 100);
}

void finish_without_records(const RunState& run)
{
    console_printf(nothing_format, run.new_file ? not_generated : unchanged);
    text_close(tags_out);
    if (run.new_file) remove_file(tags_file_name);
}

int run_once(int argc, char** argv)
{
    RunState run;
    set_default_specs(run.spec_list);
    echo_command_line(argc, argv);
    console_printf("%s", banner);
    parse_command_line(argc, argv, run.spec_list);

    if (!install_handler()) return 1;
    allocate_scan_buffers();
    // Before "tags" is looked at: a run that waits decides between
    // appending and creating only once the other run has finished with it.
    lock_tags_directory();
    if (user_wants_to_append(run.spec_list)) open_for_append(run);
    else open_for_create();

    for (const char* spec : run.spec_list.specs) run.new_tags += scan_spec(spec);
    checkpoint("scanned");

    if (run.new_tags > 0) {
        run.line_count += run.new_tags;
        sort_tags_file(tags_out, run.line_count);
        print_summary(run);
    } else {
        finish_without_records(run);
    }
    // The handler stays armed to the end: an interrupt that comes while the
    // last message is written out still takes the abort path.
    fflush(stdout);
    checkpoint("finished");
    return 0;
}

}  // namespace

int run_bramblex(int argc, char** argv)
{
    keep_standard_streams_apart();
    try {
        return run_once(argc, argv);
    } catch (const std::bad_alloc&) {
        // A string or list that could not grow.
        fatal_memory();
    }
}
