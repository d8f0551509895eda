// $/progress notifications: begin, reports, end.
#include "lsp/work_progress.h"

WorkProgress::WorkProgress(Session& session, json token, const std::string& title)
    : session_(session), token_(std::move(token))
{
    if (token_.is_null()) return;
    send({{"kind", "begin"}, {"title", title}, {"cancellable", false}, {"percentage", 0}});
}

WorkProgress::~WorkProgress()
{
    if (!token_.is_null()) send({{"kind", "end"}});
}

void WorkProgress::report(size_t done, size_t total)
{
    if (token_.is_null() || total == 0) return;
    int percent = static_cast<int>(done * 100 / total);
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
