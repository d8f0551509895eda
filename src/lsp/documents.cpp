// Open documents, saves that run the tool, and changed tags files.
#include "lsp/documents.h"

#include <algorithm>

#include "lsp/lookups.h"

namespace {

constexpr int message_type_error = 1;
constexpr int message_type_log = 4;

}  // namespace

void on_did_open(Session& session, const DidOpenParams& params)
{
    if (params.document.path) session.documents[*params.document.path] = params.text;
}

void on_did_change(Session& session, const DidChangeParams& params)
{
    if (!params.document.path) return;
    // A change of a range leaves the document to be read from its file.
    if (params.text) session.documents[*params.document.path] = *params.text;
    else session.documents.erase(*params.document.path);
}

void on_did_close(Session& session, const DocumentParams& params)
{
    if (params.document.path) session.documents.erase(*params.document.path);
}

void on_did_save(Session& session, const DocumentParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    if (!path || !session.run_tool_on_save || !session.tool_runs_allowed) return;
    // The run belongs to the innermost workspace folder that holds the
    // document.  Outside every folder nothing runs: the "tags" in the
    // document's own directory may be another tool's file, or one the user
    // keeps by hand, and a run would replace it.
    const std::string* folder = nullptr;
    for (const std::string& candidate : session.folders)
        if (is_inside(*path, candidate) && (!folder || candidate.size() > folder->size())) folder = &candidate;
    if (!folder) {
        notify(session, "window/logMessage",
               {{"type", message_type_log},
                {"message", "bramblex not run: " + session.tags.decoding().as_utf8(*path) + " is in no workspace folder"}});
        return;
    }
    if (std::optional<ToolOutcome> failed = session.runner.request(session.tool, *folder))
        report_tool_run(session, *failed);
}

void report_tool_run(Session& session, const ToolOutcome& outcome)
{
    std::string output = outcome.output;
    // Progress lines end in a carriage return; each becomes a line.
    std::replace(output.begin(), output.end(), '\r', '\n');
    std::string log = "bramblex in " + outcome.folder + ":\n" + session.tags.decoding().as_utf8(output);
    notify(session, "window/logMessage", {{"type", message_type_log}, {"message", log}});
    if (outcome.exit_status == 0) {
        session.tags.mark_changed(tags_path_in(outcome.folder));
        return;
    }
    std::string why = !outcome.failure.empty() ? outcome.failure
                      : outcome.exit_status < 0 ? std::string("ended by a signal")
                                                : "exit status " + std::to_string(outcome.exit_status);
    notify(session, "window/showMessage",
           {{"type", message_type_error},
            {"message", "bramblex failed in " + outcome.folder + " (" + why + "); its output is in the log"}});
}

void on_watched_files_changed(Session& session, const WatchedFilesParams& params)
{
    for (const std::string& path : params.paths) session.tags.mark_changed(path);
}

void notify(Session& session, const std::string& method, json params)
{
    session.send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}
