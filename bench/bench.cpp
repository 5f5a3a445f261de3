// Fixed work for speed measurement: filled in with the search.
#include <cstdio>

int main() {
    std::printf("bench: nothing yet\n");
    return 0;
}
