/* Adds calls to two functions defined elsewhere, 2 + 4 = 6, declaring both itself. */
int deep_fn(int x);
int util_twice(int x);

int use(void)
{
    return deep_fn(1) + util_twice(2);
}
