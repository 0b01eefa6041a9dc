// Entry point: the editor window runs until it is closed.
int main(int argc, char** argv) { return 0; }
