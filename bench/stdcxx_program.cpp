// The least a C++ program that prints with the standard library can cost: it loads
// libstdc++ (with libm and libgcc_s), sets up std::cout and writes one line, as
// `scrkit --version` does. Built with the same flags as the programs; bench/empty_program.cpp
// is the same without the C++ library.
#include <iostream>

int main() {
    std::cout << "stdcxx_program\n";
    return 0;
}
