// Frames drawn with the box characters of the PC
int frame(char edge);
int tee(char joint);

int draw(void)
{
    return frame(0) + tee(0);
}

int frame(char edge = (char)'³')
{
    return edge;
}

int tee(char joint = (char)'Ã')
{
    return joint;
}
