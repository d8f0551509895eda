// $/progress notifications: begin, reports, end; and the token made by
// the client at the server's request.
#include "lsp/work_progress.h"

// Progress begins in one of two ways: a token given by the caller starts it in the constructor,
// while a server-made token waits until a report finds that the client has answered the create
// request. The destructor sends the end only after a begin, so the two stay paired.
WorkProgress::WorkProgress(Session& session, json token, std::string title)
    : session_(session), token_(std::move(token)), title_(std::move(title))
{
    if (!token_.is_null()) {
        begin();
        return;
    }
    if (!session_.client.work_done_progress) return;
    create_request_ = session_.next_request_id++;
    token_ = "bramblex-progress-" + create_request_.dump();
    session_.send({{"jsonrpc", "2.0"},
                   {"id", create_request_},
                   {"method", "window/workDoneProgress/create"},
                   {"params", {{"token", token_}}}});
}

WorkProgress::~WorkProgress()
{
    if (begun_) send({{"kind", "end"}});
}

void WorkProgress::begin()
{
    begun_ = true;
    send({{"kind", "begin"}, {"title", title_}, {"cancellable", false}, {"percentage", 0}});
}

void WorkProgress::report(size_t done, size_t total)
{
    if (!begun_) {
        // A token of the server's is used only once the client has it.
        if (create_request_.is_null() || !session_.client_answered(create_request_)) return;
        begin();
    }
    // A zero total would divide by zero below; the begin may already have gone out.
    if (total == 0) return;
    int percent = static_cast<int>(done * 100 / total);
    // The percentage is rounded down: 7 of 90 files gives 700 / 90 = 7, which is sent after 0, and
    // the next report then needs at least 12.
    if (percent < reported_ + progress_step_percent) return;
    reported_ = percent;
    send({{"kind", "report"},
          {"percentage", percent},
          {"message", std::to_string(done) + " of " + std::to_string(total) + " files"}});
}

void WorkProgress::send(json value)
{
    notify(session_, "$/progress", {{"token", token_}, {"value", std::move(value)}});
}
