// What a scan is given and gives back: the settings of the run, the counts
// it returns, and the context of the thread that scans (its buffers, its
// C/C++ detector state, where its records go and how it is stopped).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "control/abort.h"
#include "platform/dir_search.h"
#include "platform/interrupt.h"
#include "scan/c_detector.h"
#include "scan/scan_start.h"
#include "tagsfile/record_writer.h"

// Whether the plain-line skipper can run on this processor.
bool plain_line_skipping_supported();

// The run's settings that the scan follows.
struct ScanSettings {
    bool c_parsing = true;  // C/C++ definition detection; each NOC option toggles it
    // The option R: each file spec is searched in its directory and in
    // every directory below it.
    bool whole_tree = false;
    // The lines no rule can act on are passed over 64 bytes at a time;
    // tests turn it off to compare the scan with and without it.
    bool skip_plain_lines = plain_line_skipping_supported();
    int workers = 0;  // threads that scan ahead; 0 scans every file on the main thread
    // When they start: the main thread scans a spec's first files alone.
    ScanAheadStart ahead_start = tool_scan_ahead_start;
};

// What a scan did.
struct ScanCounts {
    int64_t records = 0;              // records written
    int64_t files_opened = 0;         // source files opened, whoever scanned them
    int64_t files_scanned_ahead = 0;  // of those, the files scanned on a worker thread

    ScanCounts& operator+=(const ScanCounts& more)
    {
        records += more.records;
        files_opened += more.files_opened;
        files_scanned_ahead += more.files_scanned_ahead;
        return *this;
    }
};

// Each buffer holds one line read plus its NUL, and a little room.
constexpr size_t scan_buffer_size = 1001;
// One read takes at most this many characters.
constexpr size_t line_read_limit = 999;

struct ScanBuffers {
    char* line_buf = nullptr;       // every line read
    char* c_scan_buf = nullptr;     // the line the C/C++ detector walks
    char* c_pattern_buf = nullptr;  // the pattern of the C/C++ record being written
};

// Allocates line_buf, c_scan_buf and, with C/C++ parsing on, c_pattern_buf,
// in that order; false when one cannot be had (the ones before it stay).
bool allocate_scan_buffers(ScanBuffers& buffers, bool c_parsing);
void free_scan_buffers(ScanBuffers& buffers);

// The threads scanning ahead and what they share (scan_workers.cpp), and
// what stops them and frees it.
struct ScanAhead;
struct EndScanAhead {
    void operator()(ScanAhead* ahead) const;
};

// What a thread keeps from one file to the next: its buffers and its C/C++
// detector state, whose pending storage is reused.  Freed with it.  The
// main thread's also keeps, from one file spec to the next, the
// directories that walks over the tree have read, and the threads scanning
// ahead once started.
struct ScanThreadState {
    ScanBuffers buffers;
    CDetectorState detector;
    DirListings tree_listings;
    std::unique_ptr<ScanAhead, EndScanAhead> ahead;

    ScanThreadState() = default;
    ScanThreadState(const ScanThreadState&) = delete;
    ScanThreadState& operator=(const ScanThreadState&) = delete;
    ~ScanThreadState();
};

// On a thread that scans ahead of the main thread, no failure ends the run:
// an interrupt, a cancelled scan or a fatal error throws FileHandedBack
// instead, and the main thread scans the file itself in its turn, meeting
// the same failure there, if any.
struct FileHandedBack {
    // Only this file is one a worker may not scan (the tags file, one the
    // console output goes to, one of too many records): after the main
    // thread has scanned it, the workers may go on with the next files.
    bool only_this_file = false;
};

// At a safe point of a scan ahead: an interrupt recorded, or the workers
// told to stop, hands the file back.  Relaxed: the flag only asks the scan
// to end soon; nothing the main thread stored before it is read because of
// it.
inline void hand_back_if_stopped(const std::atomic<bool>& cancelled)
{
    if (interrupt_signal || cancelled.load(std::memory_order_relaxed)) throw FileHandedBack{};
}

// The context of the thread that scans a file, reachable from every step
// of the file's scan.
struct ScanContext {
    const ScanSettings& settings;
    ScanBuffers& buffers;
    CDetectorState& detector;
    RecordSink& records;
    // Null on the main thread scanning in order.  On a scan ahead: the flag
    // by which the main thread stops the workers, which the scan looks at
    // in each of its safe points.
    const std::atomic<bool>* cancelled = nullptr;

    bool scans_ahead() const { return cancelled != nullptr; }

    // A safe point: an interrupt takes the abort path, or, on a scan
    // ahead, hands the file back, as a cancelled scan does.
    void safe_point() const
    {
        if (cancelled) hand_back_if_stopped(*cancelled);
        else abort_if_interrupted();
    }

    // An allocation failed: the memory message and the abort path, or the
    // file handed back.
    [[noreturn]] void out_of_memory() const
    {
        if (cancelled) throw FileHandedBack{};
        fatal_memory();
    }
};

// The records of a file scanned ahead, kept as a list of formatted records
// with their line ends as they stand in the file (CR LF), for the main
// thread to write as they are.  A list that would grow past
// record_list_limit hands the file back: only the main thread may write so
// many records of one file.
class RecordList final : public RecordSink {
public:
    static constexpr size_t record_list_limit = 256 * 1024;

    RecordList(std::string& records, const std::atomic<bool>& cancelled)
        : RecordSink(operations), records(records), cancelled(cancelled)
    {
    }

private:
    // The sink's operations: hand_back_if_stopped, the bounded append, and
    // FileHandedBack for a record that cannot be formatted.
    static void stop_point(RecordSink& sink);
    static void append(RecordSink& sink, const char* record, size_t len);
    [[noreturn]] static void hand_back(RecordSink& sink, int error);
    static const Operations operations;

    std::string& records;
    const std::atomic<bool>& cancelled;
};
