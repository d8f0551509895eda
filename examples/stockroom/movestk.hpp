// MOVESTK.HPP - the stock movements of a session, newest on top, so that
// the Undo key can take back the latest ones.
#ifndef MOVESTK_HPP
#define MOVESTK_HPP

#include <cstddef>

struct Move {
    char code[9];               // item code, NUL-terminated
    long quantity;              // received > 0, issued < 0
};

class MoveStack {
public:
    explicit MoveStack(std::size_t capacity);
    ~MoveStack();

    bool push(const Move& move);
    bool pop(Move& move);
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

private:
    MoveStack(const MoveStack&);            // not copied
    MoveStack& operator=(const MoveStack&);

    Move* moves_;
    std::size_t count_;
    std::size_t capacity_;
};

// Takes back up to n of the latest movements, newest first, handing each
// to undo_one; returns how many were taken back.
std::size_t undo_moves(MoveStack& stack, std::size_t n,
                       void (*undo_one)(const Move& move));

#endif
