// MOVESTK.CPP - the stack of stock movements behind the Undo key.
#include "movestk.hpp"

#include <new>

MoveStack::MoveStack(std::size_t capacity)
    : moves_(new (std::nothrow) Move[capacity]), count_(0),
      capacity_(moves_ ? capacity : 0)
{
}

MoveStack::~MoveStack()
{
    delete[] moves_;
}

// A full stack refuses the movement; the caller then keeps no undo for it.
bool MoveStack::push(const Move& move)
{
    if (count_ == capacity_)
        return false;
    moves_[count_++] = move;
    return true;
}

bool MoveStack::pop(Move& move)
{
    if (count_ == 0)
        return false;
    move = moves_[--count_];
    return true;
}

std::size_t undo_moves(MoveStack& stack, std::size_t n,
                       void (*undo_one)(const Move& move))
{
    std::size_t done = 0;
    Move move;

    while (done < n && stack.pop(move)) {
        undo_one(move);
        ++done;
    }
    return done;
}
