// Entry point of KOBIRAN; the run itself lives in the library.
int main() { return 0; }
