// stack.hpp - a fixed-size stack of ints
#pragma once

class Stack {
public:
    Stack();
    ~Stack();
    void push(int value);
    int pop();
    bool empty() const;
    int size() const { return top; }

private:
    static const int capacity = 64;
    int items[capacity];
    int top;
};
