// Holds the frames read and notes the cancels among them.
#include "lsp/incoming.h"

#include <algorithm>

#include "lsp/dispatch.h"

void Incoming::feed(std::string_view bytes)
{
    reader_.feed(bytes);
    while (std::optional<Frame> frame = reader_.next()) {
        note(*frame);
        held_.push_back(std::move(*frame));
    }
}

std::optional<Frame> Incoming::next()
{
    if (held_.empty()) {
        cancelled_.clear();
        answered_.clear();
        return std::nullopt;
    }
    Frame frame = std::move(held_.front());
    held_.pop_front();
    return frame;
}

bool Incoming::cancelled(const nlohmann::json& id) const
{
    return !id.is_null() && std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end();
}

bool Incoming::answered(const nlohmann::json& id) const
{
    return !id.is_null() && std::find(answered_.begin(), answered_.end(), id) != answered_.end();
}

namespace {

bool is_id(const nlohmann::json& id)
{
    return id.is_string() || id.is_number_integer();
}

void remember(std::vector<nlohmann::json>& ids, const nlohmann::json& id)
{
    if (ids.size() == most_ids_held) ids.erase(ids.begin());
    ids.push_back(id);
}

}  // namespace

// Only a frame that names the cancel, or names no method at all (an
// answer), is parsed here; the dispatcher parses every frame again when it
// takes it, and answers the bad ones.
void Incoming::note(const Frame& frame)
{
    if (frame.kind != FrameKind::message) return;
    bool maybe_cancel = frame.body.find("$/cancelRequest") != std::string::npos;
    bool maybe_answer = frame.body.find("\"method\"") == std::string::npos;
    if ((!maybe_cancel && !maybe_answer) || nests_too_deep(frame.body)) return;
    nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
    if (!message.is_object()) return;
    auto id = message.find("id");
    auto method = message.find("method");
    if (method == message.end()) {
        if (id != message.end() && is_id(*id) && message.contains("result") && !message.contains("error"))
            remember(answered_, *id);
        return;
    }
    if (id != message.end() || *method != "$/cancelRequest") return;
    auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    auto cancelled = params->find("id");
    if (cancelled != params->end() && is_id(*cancelled)) remember(cancelled_, *cancelled);
}
