/* Returns its argument plus one, so deep_fn(1) gives 2. */
int deep_fn(int x)
{
    return x + 1;
}
