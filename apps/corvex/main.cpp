#include <cstdio>

int main() {
    std::puts("Corvex");
    return 0;
}
