// The client's messages as they come: framed as the bytes are read, held
// in order until the dispatcher takes them, and each cancellation noted at
// once, so that a long answer can see that its request was cancelled
// before the messages ahead of the cancel are handled.
#pragma once

#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/framing.h"

class Incoming {
public:
    // Takes bytes of the input, in pieces of any size.
    void feed(std::string_view bytes);
    // The oldest message not yet taken; nothing until more bytes come.
    std::optional<Frame> next();
    // True when a $/cancelRequest for this id has been read since the
    // messages held last ran out.
    bool cancelled(const nlohmann::json& id) const;

private:
    void note_cancel(const Frame& frame);

    MessageReader reader_;
    std::deque<Frame> held_;
    // Ids of cancelled requests.  Once every message read has been taken,
    // a cancel can only name a request already answered, so they are
    // forgotten then.
    std::vector<nlohmann::json> cancelled_;
};

// The most cancellations remembered while messages are held; the oldest
// go first.
constexpr size_t most_cancels_held = 1024;
