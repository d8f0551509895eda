// The undo stack of stock moves: declarations only.
struct Move { int item; int count; };
