// Holds the frames read and notes the cancels among them.
#include "lsp/incoming.h"

#include <algorithm>

#include "lsp/dispatch.h"

void Incoming::feed(std::string_view bytes)
{
    reader_.feed(bytes);
    while (std::optional<Frame> frame = reader_.next()) {
        note_cancel(*frame);
        held_.push_back(std::move(*frame));
    }
}

std::optional<Frame> Incoming::next()
{
    if (held_.empty()) {
        cancelled_.clear();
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

// Only a frame that names the method is parsed here; the dispatcher
// parses every frame again when it takes it, and answers the bad ones.
void Incoming::note_cancel(const Frame& frame)
{
    if (frame.kind != FrameKind::message || frame.body.find("$/cancelRequest") == std::string::npos) return;
    if (nests_too_deep(frame.body)) return;
    nlohmann::json message = nlohmann::json::parse(frame.body, nullptr, false);
    if (!message.is_object() || message.contains("id")) return;
    auto method = message.find("method");
    if (method == message.end() || *method != "$/cancelRequest") return;
    auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    auto id = params->find("id");
    if (id == params->end() || !(id->is_string() || id->is_number_integer())) return;
    if (cancelled_.size() == most_cancels_held) cancelled_.erase(cancelled_.begin());
    cancelled_.push_back(*id);
}
