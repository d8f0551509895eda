/* Declares a function and an int, defining neither of them. */
int count(void);
extern int total;
