// Files scanned ahead on worker threads.  The main thread lists the
// matches of a file spec and hands them out in order; each worker scans a
// file whole into a list of formatted records.  The main thread takes the
// files back in the same order and only then counts each one, prints its
// progress line and writes its records, so that the tags file, the console
// output and every count are those of a scan one file at a time.
//
// A worker that meets anything out of the ordinary hands its file back
// untouched: a file that is no regular file or is the tags file itself
// (which grows while the scan runs), a failed open or allocation, more
// records than a list holds, an interrupt.  The main thread then stops the
// workers and scans that file and every one after it itself, and so meets
// any failure exactly where a scan one file at a time would.
#include "scan/scan_workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "driver/abort.h"
#include "platform/dir_search.h"
#include "platform/interrupt.h"
#include "platform/processors.h"
#include "platform/text_file.h"
#include "platform/worker_thread.h"
#include "scan/scan_state.h"
#include "scan/scanner.h"
#include "tagsfile/record_writer.h"

int scan_worker_count = 0;
int64_t files_scanned_ahead = 0;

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
    bool scanned = false;    // scanned whole; otherwise handed back
    bool done = false;       // the worker is through with it
};

// Job n stands in jobs[n % jobs.size()]; taken_back <= handed_out <= listed.
struct ScanAhead {
    std::mutex lock;
    std::condition_variable work_ready;
    std::condition_variable job_done;
    std::vector<FileJob> jobs;
    size_t taken_back = 0;  // the main thread is through with every job before it
    size_t handed_out = 0;  // every job before it went to a worker
    size_t listed = 0;      // every job before it is listed
    size_t awaited = no_job;  // the job the main thread waits for
    bool stopping = false;
    FileIdentity tags_identity;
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
    return ahead.jobs[n % ahead.jobs.size()];
}

void scan_job(ScanAhead& ahead, FileJob& job)
{
    job.records.clear();
    record_sink = &job.records;
    try {
        const char* path = job.path.c_str();
        job.tags_written = scan_file_ahead(path, path + job.bare_offset, ahead.tags_identity);
        job.scanned = true;
    } catch (const FileHandedBack&) {
        job.scanned = false;
    } catch (const std::bad_alloc&) {
        job.scanned = false;
    }
    record_sink = nullptr;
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
    std::unique_lock<std::mutex> hold(ahead.lock);
    for (;;) {
        ahead.work_ready.wait(hold, [&] { return ahead.stopping || ahead.handed_out < ahead.listed; });
        if (ahead.stopping) break;
        size_t n = ahead.handed_out++;
        FileJob& job = job_at(ahead, n);
        hold.unlock();
        if (ready) scan_job(ahead, job);
        hold.lock();
        job.done = true;
        if (n == ahead.awaited) ahead.job_done.notify_one();
    }
    hold.unlock();
    free_scan_thread_state();
    on_scan_worker = false;
}

void stop(ScanAhead& ahead)
{
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.stopping = true;
    }
    scan_ahead_cancelled = true;
    ahead.work_ready.notify_all();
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

// False when no worker could be started, or the tags file not told apart.
bool start(ScanAhead& ahead)
{
    if (!text_identity(tags_out, ahead.tags_identity)) return false;
    int count = std::min(scan_worker_count, max_scan_workers);
    try {
        ahead.jobs.resize(static_cast<size_t>(count) * jobs_per_worker);
    } catch (const std::bad_alloc&) {
        return false;
    }
    InterruptsKeptFromNewThreads kept;
    // As many as the system gives.
    while (ahead.started < count && ahead.workers[ahead.started].start(work, &ahead)) ahead.started += 1;
    if (ahead.started == 0) return false;
    running = &ahead;
    return true;
}

// Lists matches while the ring has room; more is true while the search
// stands on a match not listed yet.
void list_matches(ScanAhead& ahead, DirSearch& search, bool& more)
{
    size_t listed = ahead.listed;
    // No worker looks at a job before it is listed.
    while (more && listed - ahead.taken_back < ahead.jobs.size()) {
        FileJob& job = job_at(ahead, listed);
        job.path = search.path;
        job.bare_offset = static_cast<size_t>(search.bare_name - search.path.c_str());
        job.scanned = false;
        job.done = false;
        ++listed;
        more = dir_search_next(search);
    }
    size_t added = listed - ahead.listed;
    if (added == 0) return;
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.listed = listed;
    }
    // A wake-up for each new job, not a stampede of every worker.
    if (added == 1) ahead.work_ready.notify_one();
    else ahead.work_ready.notify_all();
}

FileJob& wait_for_job(ScanAhead& ahead, size_t n)
{
    FileJob& job = job_at(ahead, n);
    {
        std::unique_lock<std::mutex> hold(ahead.lock);
        ahead.awaited = n;
        while (!job.done && !interrupt_signal) ahead.job_done.wait_for(hold, interrupt_poll);
        ahead.awaited = no_job;
    }
    abort_if_interrupted();
    return job;
}

}  // namespace

int default_scan_workers()
{
    int processors = available_processors();
    return processors < 2 ? 0 : std::min(processors, max_scan_workers);
}

int64_t scan_matches_ahead(DirSearch& search)
{
    ScanAhead ahead;
    if (!start(ahead)) return scan_matches(search);
    int64_t tags_written = 0;
    bool more = true;
    for (;;) {
        list_matches(ahead, search, more);
        if (ahead.taken_back == ahead.listed) break;
        FileJob& job = wait_for_job(ahead, ahead.taken_back);
        if (!job.scanned) break;
        files_processed += 1;
        files_scanned_ahead += 1;
        report_progress(job.path.c_str());
        emit_records(job.records);
        tags_written += job.tags_written;
        ahead.taken_back += 1;
    }
    stop(ahead);
    // The file handed back, if any, and every one after it.
    for (size_t n = ahead.taken_back; n < ahead.listed; ++n) {
        FileJob& job = job_at(ahead, n);
        tags_written += scan_file(job.path.c_str(), job.path.c_str() + job.bare_offset);
    }
    if (more) tags_written += scan_matches(search);
    return tags_written;
}

void stop_scan_workers()
{
    if (running) stop(*running);
}
