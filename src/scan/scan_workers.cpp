// Files scanned ahead on worker threads.  The main thread lists the
// matches of a file spec and hands them out in order; each worker scans a
// file whole into a list of formatted records.  The main thread takes the
// files back in the same order and only then counts each one, prints its
// progress line and writes its records, so that the tags file, the console
// output and every count are those of a scan one file at a time.
//
// While the file it is to take back next is still being scanned, the main
// thread scans the next files no worker took yet itself.
//
// A worker that meets anything out of the ordinary hands its file back
// untouched, and the main thread stops the workers and scans that file
// itself, so that it meets any failure exactly where a scan one file at a
// time would.  After a file that only the main thread may read (the tags
// file or a link to it, a file the console output goes to: they grow while
// the scan runs; a file of more records than a list holds) the workers
// start again.  After any other (no regular file, a failed open or
// allocation, an interrupt) the main thread scans the rest itself.
#include "scan/scan_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <new>
#include <string>

#include "driver/abort.h"
#include "platform/dir_search.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/processors.h"
#include "platform/text_file.h"
#include "platform/worker_thread.h"
#include "scan/scan_state.h"
#include "scan/scanner.h"
#include "tagsfile/record_writer.h"

int scan_worker_count = 0;
int64_t files_scanned_ahead = 0;
// Measured on a 15-processor machine (docs/performance.md): a spec of less
// work than this is scanned as fast on one thread as on several.
ScanAheadStart scan_ahead_start = {.work_per_worker = 1024 * 1024, .file_cost = 16 * 1024};

namespace {

constexpr int max_scan_workers = 8;
// Files listed ahead of the one the main thread takes back, per worker.
constexpr size_t jobs_per_worker = 4;
// How often the main thread, waiting for a file, looks for an interrupt.
constexpr std::chrono::milliseconds interrupt_poll{50};

constexpr size_t no_job = ~size_t{0};

struct FileJob {
    std::string path;
    size_t bare_offset = 0;  // where the bare name begins in path
    std::string records;     // as formatted by the worker
    int64_t tags_written = 0;
    ScanTally tally;         // the file, once scanned
    bool scanned = false;    // scanned whole; otherwise handed back
    bool only_this_file = false;  // handed back for a reason of its own
    std::atomic<bool> done{false};  // the worker is through with it
};

// Job n stands in jobs[n % job_count]; taken_back <= handed_out <= listed.
// The main thread lists and takes back, the workers claim jobs; the lock
// and the two conditions serve only to sleep when there is nothing to do.
// Each side stores what it did before it looks whether the other sleeps,
// so that no wake-up is lost.
struct ScanAhead {
    std::unique_ptr<FileJob[]> jobs;
    size_t job_count = 0;
    size_t taken_back = 0;  // the main thread is through with every job before it
    std::atomic<size_t> listed{0};      // every job before it is listed
    std::atomic<size_t> handed_out{0};  // every job before it went to a worker
    std::atomic<size_t> awaited{no_job};  // the job the main thread sleeps for
    std::atomic<int> idle_workers{0};
    std::atomic<bool> stopping{false};
    std::mutex sleep_lock;
    std::condition_variable work_ready;
    std::condition_variable job_done;
    FilesWritten written;
    WorkerThread workers[max_scan_workers];
    int started = 0;

    ScanAhead() = default;
    ScanAhead(const ScanAhead&) = delete;
    ScanAhead& operator=(const ScanAhead&) = delete;
    ~ScanAhead();
};

ScanAhead* running = nullptr;

FileJob& job_at(ScanAhead& ahead, size_t n)
{
    return ahead.jobs[n % ahead.job_count];
}

void scan_job(ScanAhead& ahead, FileJob& job)
{
    job.records.clear();
    job.tally = ScanTally{};
    record_sink = &job.records;
    try {
        const char* path = job.path.c_str();
        job.tags_written = scan_file_ahead(path, path + job.bare_offset, ahead.written, &job.tally);
        job.scanned = true;
    } catch (const FileHandedBack& handed_back) {
        job.scanned = false;
        job.only_this_file = handed_back.only_this_file;
    } catch (...) {
        // A failed allocation, or anything else: the main thread scans the
        // file itself.
        job.scanned = false;
    }
    record_sink = nullptr;
}

// Takes the next job listed; false when every listed job is taken.
bool claim_job(ScanAhead& ahead, size_t& n)
{
    n = ahead.handed_out.load();
    while (n < ahead.listed.load())
        if (ahead.handed_out.compare_exchange_weak(n, n + 1)) return true;
    return false;
}

void finish_job(ScanAhead& ahead, size_t n)
{
    job_at(ahead, n).done.store(true);
    if (ahead.awaited.load() == n) {
        std::lock_guard<std::mutex> hold(ahead.sleep_lock);
        ahead.job_done.notify_one();
    }
}

// Sleeps until a job is listed that no worker took yet, or the stop.
void wait_for_work(ScanAhead& ahead)
{
    std::unique_lock<std::mutex> hold(ahead.sleep_lock);
    ahead.idle_workers.fetch_add(1);
    while (!ahead.stopping.load() && ahead.handed_out.load() >= ahead.listed.load()) ahead.work_ready.wait(hold);
    ahead.idle_workers.fetch_sub(1);
}

void work(void* argument)
{
    ScanAhead& ahead = *static_cast<ScanAhead*>(argument);
    on_scan_worker = true;
    bool ready = true;
    try {
        allocate_scan_buffers();
    } catch (const FileHandedBack&) {
        ready = false;  // every file goes back
    }
    while (!ahead.stopping.load()) {
        size_t n;
        if (!claim_job(ahead, n)) {
            wait_for_work(ahead);
            continue;
        }
        if (ready) scan_job(ahead, job_at(ahead, n));
        finish_job(ahead, n);
    }
    free_scan_thread_state();
    on_scan_worker = false;
}

void stop(ScanAhead& ahead)
{
    ahead.stopping.store(true);
    scan_ahead_cancelled = true;
    {
        std::lock_guard<std::mutex> hold(ahead.sleep_lock);
        ahead.work_ready.notify_all();
    }
    for (int i = 0; i < ahead.started; ++i) ahead.workers[i].join();
    ahead.started = 0;
    scan_ahead_cancelled = false;
    if (running == &ahead) running = nullptr;
}

ScanAhead::~ScanAhead()
{
    // Also when a failure unwinds the main thread's scan.
    stop(*this);
}

int worker_count()
{
    return std::min(scan_worker_count, max_scan_workers);
}

// Starts as many of count workers as the system gives; false when none.
bool start_workers(ScanAhead& ahead, int count)
{
    ahead.stopping.store(false);
    scan_ahead_cancelled = false;
    InterruptsKeptFromNewThreads kept;
    while (ahead.started < count && ahead.workers[ahead.started].start(work, &ahead)) ahead.started += 1;
    if (ahead.started == 0) return false;
    running = &ahead;
    return true;
}

// The ring of jobs; false when it cannot be had, or the tags file not
// told apart.
bool prepare(ScanAhead& ahead)
{
    if (!find_files_written(ahead.written)) return false;
    ahead.job_count = static_cast<size_t>(worker_count()) * jobs_per_worker;
    ahead.jobs.reset(new (std::nothrow) FileJob[ahead.job_count]);
    return ahead.jobs != nullptr;
}

int workers_wanted(const ScanAhead& ahead, const ScanTally& tally)
{
    return scan_workers_wanted(scan_ahead_start, tally, ahead.listed.load() - ahead.taken_back, worker_count());
}

// The main thread alone scans the first files of a spec, until they add
// up to the work of one worker.  False when it scanned them all.
bool scan_first_stretch(DirSearch& search, ScanTally& tally, int64_t& tags_written)
{
    while (!scan_ahead_pays(scan_ahead_start, tally)) {
        tags_written += scan_file(search.path.c_str(), search.bare_name, &tally);
        if (!dir_search_next(search)) return false;
    }
    return true;
}

// Lists matches while the ring has room; more is true while the search
// stands on a match not listed yet.
void list_matches(ScanAhead& ahead, DirSearch& search, bool& more)
{
    size_t first = ahead.listed.load();
    size_t listed = first;
    // No worker looks at a job before it is listed.
    while (more && listed - ahead.taken_back < ahead.job_count) {
        FileJob& job = job_at(ahead, listed);
        job.path = search.path;
        job.bare_offset = static_cast<size_t>(search.bare_name - search.path.c_str());
        job.scanned = false;
        job.only_this_file = false;
        job.done.store(false, std::memory_order_relaxed);
        ++listed;
        more = dir_search_next(search);
    }
    if (listed == first) return;
    ahead.listed.store(listed);
    if (ahead.idle_workers.load() == 0) return;
    std::lock_guard<std::mutex> hold(ahead.sleep_lock);
    // A wake-up for each new job, not a stampede of every worker.
    if (listed - first == 1) ahead.work_ready.notify_one();
    else ahead.work_ready.notify_all();
}

// The main thread scans a file ahead itself, like a worker.
void scan_here(ScanAhead& ahead, size_t n)
{
    on_scan_worker = true;
    scan_job(ahead, job_at(ahead, n));
    on_scan_worker = false;
    job_at(ahead, n).done.store(true);
}

// While the file it is to take back next is not done, the main thread
// scans the next files no worker took; it sleeps only when there are none.
FileJob& wait_for_job(ScanAhead& ahead, size_t n)
{
    FileJob& job = job_at(ahead, n);
    size_t next;
    while (!job.done.load() && !interrupt_signal && claim_job(ahead, next)) scan_here(ahead, next);
    if (!job.done.load()) {
        ahead.awaited.store(n);
        std::unique_lock<std::mutex> hold(ahead.sleep_lock);
        while (!job.done.load() && !interrupt_signal) ahead.job_done.wait_for(hold, interrupt_poll);
        ahead.awaited.store(no_job);
    }
    abort_if_interrupted();
    return job;
}

// Counts a file scanned ahead, prints its progress line and writes its
// records, as scan_file would have.
int64_t take_back(FileJob& job, ScanTally& tally)
{
    tally.files += job.tally.files;
    tally.bytes += job.tally.bytes;
    files_processed += 1;
    files_scanned_ahead += 1;
    report_progress(job.path.c_str());
    emit_records(job.records);
    return job.tags_written;
}

// With the workers stopped, the main thread deals with every file taken by
// a worker and not taken back yet, in order: the files scanned whole are
// taken back, the others (the one handed back first, those whose scan was
// cut short by the stop) scanned here.
int64_t finish_taken_files(ScanAhead& ahead, ScanTally& tally)
{
    int64_t tags_written = 0;
    for (size_t end = ahead.handed_out.load(); ahead.taken_back < end; ahead.taken_back += 1) {
        FileJob& job = job_at(ahead, ahead.taken_back);
        if (job.scanned) tags_written += take_back(job, tally);
        else tags_written += scan_file(job.path.c_str(), job.path.c_str() + job.bare_offset, &tally);
    }
    return tags_written;
}

// With the workers stopped: the files listed and not taken by a worker,
// and every one after them.
int64_t scan_listed_and_rest(ScanAhead& ahead, DirSearch& search, bool more)
{
    int64_t tags_written = 0;
    for (; ahead.taken_back < ahead.listed.load(); ahead.taken_back += 1) {
        FileJob& job = job_at(ahead, ahead.taken_back);
        tags_written += scan_file(job.path.c_str(), job.path.c_str() + job.bare_offset);
    }
    if (more) tags_written += scan_matches(search);
    return tags_written;
}

}  // namespace

bool find_files_written(FilesWritten& written)
{
    if (!text_identity(tags_out, written.file[written.count])) return false;
    written.count += 1;
    for (int fd : {1, 2}) {
        FileIdentity identity;
        if (descriptor_file_identity(fd, identity) && !written.holds(identity)) written.file[written.count++] = identity;
    }
    return true;
}

int default_scan_workers()
{
    // The main thread scans ahead too, but often waits; one worker per
    // processor keeps every processor busy.
    int processors = available_processors();
    return processors < 2 ? 0 : std::min(processors, max_scan_workers);
}

int64_t scan_matches_ahead(DirSearch& search)
{
    int64_t tags_written = 0;
    ScanTally tally;
    if (!scan_first_stretch(search, tally, tags_written)) return tags_written;
    ScanAhead ahead;
    if (!prepare(ahead)) return tags_written + scan_matches(search);
    bool more = true;
    list_matches(ahead, search, more);
    if (!start_workers(ahead, workers_wanted(ahead, tally))) return tags_written + scan_listed_and_rest(ahead, search, more);
    for (;;) {
        list_matches(ahead, search, more);
        if (ahead.taken_back == ahead.listed.load()) break;
        FileJob& job = wait_for_job(ahead, ahead.taken_back);
        if (job.scanned) {
            tags_written += take_back(job, tally);
            ahead.taken_back += 1;
            // More workers as the work grows, while the listing goes on.
            if (ahead.started < workers_wanted(ahead, tally)) start_workers(ahead, workers_wanted(ahead, tally));
            continue;
        }
        // Handed back: from here on the main thread scans, in order.
        bool go_on = job.only_this_file;
        stop(ahead);
        tags_written += finish_taken_files(ahead, tally);
        if (!go_on) break;
        list_matches(ahead, search, more);
        if (!start_workers(ahead, workers_wanted(ahead, tally))) break;
    }
    stop(ahead);
    return tags_written + scan_listed_and_rest(ahead, search, more);
}

void stop_scan_workers()
{
    if (running) stop(*running);
}
