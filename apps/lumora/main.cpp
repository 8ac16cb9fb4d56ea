#include <cstdio>

int main() {
    std::puts("Lumora");
    return 0;
}
