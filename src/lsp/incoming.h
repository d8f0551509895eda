// The client's messages as they come: framed as the bytes are read, held
// in order until the dispatcher takes them, and each cancellation and each
// answer to a request of the server's noted at once, so that a long answer
// can see that its request was cancelled, or that the client has made its
// progress token, before the messages ahead of those are handled.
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
    // True when the client has answered the server's request of this id
    // with a result (not an error), read since the messages held last ran
    // out.
    bool answered(const nlohmann::json& id) const;

private:
    void note(const Frame& frame);

    MessageReader reader_;
    std::deque<Frame> held_;
    // Ids of cancelled requests, and of the server's requests answered.
    // Once every message read has been taken, a cancel can only name a
    // request already answered, and an answer is of no more use, so they
    // are forgotten then.
    std::vector<nlohmann::json> cancelled_;
    std::vector<nlohmann::json> answered_;
};

// The most ids of each kind remembered while messages are held; the
// oldest go first.
constexpr size_t most_ids_held = 1024;
