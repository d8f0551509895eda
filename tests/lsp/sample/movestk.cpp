/*
 * Copies moves onto a stack that refuses more once full.
 */
#include "movestk.hpp"

bool MoveStack::push(const Move& move)
{
    if (size_ == capacity_) return false;
    moves_[size_++] = move;
    return true;
}

int undo_one(MoveStack& stack)
{
    Move move{};
    return stack.push(move) ? 1 : 0;
}
