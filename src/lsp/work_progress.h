// Progress of a long answer: on the token the client gave its request, or
// on one the server asks a client that takes server-made progress to
// create.
#pragma once

#include <string>

#include "lsp/session.h"

class WorkProgress {
public:
    // With a token (a string or an integer) the progress begins at once.
    // With null, a client that announced window.workDoneProgress is asked
    // (window/workDoneProgress/create) to create one, and the progress
    // begins at the first report after its answer has been read; any other
    // client gets no progress.
    WorkProgress(Session& session, json token, std::string title);
    // Ends a progress that began.
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;
    // Reports done of total, when the share has grown by a step since the
    // last report.  It reads no input: the caller has looked at it.
    void report(size_t done, size_t total);

private:
    void begin();
    void send(json value);

    Session& session_;
    json token_;
    std::string title_;
    json create_request_;  // the id of the create request, until answered
    bool begun_ = false;
    int reported_ = 0;  // percent
};

// Reports come at every this many percent.
constexpr int progress_step_percent = 5;
