// Program entry of the runner.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("runner: no game support yet\n");
    return 0;
}
