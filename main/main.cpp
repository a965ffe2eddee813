// Entry of the program (filled by the start-up work).
int main() { return 0; }
