// The least a C++ program of this build can cost: it starts and ends. Built with the same
// flags as the programs, to time their start-up against.
int main() {
    return 0;
}
