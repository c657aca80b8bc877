/* Small integer helpers on a count; dividing 5 by 2 gives 2. */
int total(int count)
{
    int sum = count * 2
    unsigned left = count;
    return sum;
}

int half(int count)
{
    int unused = count;
    if (count > 0)
        return count / 2;
}
