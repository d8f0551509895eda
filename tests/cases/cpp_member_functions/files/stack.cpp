// stack.cpp - a fixed-size stack of ints
#include "stack.hpp"

Stack::Stack() : top(0)
{
}

Stack::~Stack()
{
}

void Stack::push(int value)
{
    if (top < capacity) {
        items[top++] = value;
    }
}

int Stack::pop()
{
    return items[--top];
}

bool Stack::empty() const { return top == 0; }
