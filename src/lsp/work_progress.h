// Progress of a long answer, for a client that gave its request a
// workDoneToken.
#pragma once

#include <string>

#include "lsp/session.h"

class WorkProgress {
public:
    // Begins the progress when the request gave a token (a string or an
    // integer); with null it reports nothing.
    WorkProgress(Session& session, json token, const std::string& title);
    // Ends it.
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;
    // Reports done of total, when the share has grown by a step since the
    // last report.
    void report(size_t done, size_t total);

private:
    void send(json value);

    Session& session_;
    json token_;
    int reported_ = 0;  // percent
};

// Reports come at every this many percent.
constexpr int progress_step_percent = 5;
