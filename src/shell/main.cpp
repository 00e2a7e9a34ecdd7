// Program entry of the runner: the application plays the game named on the command line
// (or game.ios beside the runner) and ends with the game.
#include "shell/app_delegate.h"
#include "shell/composition.h"

int main(int argc, char** argv)
{
    Runner_Compose();
    return RunApplication(argc, argv);
}
