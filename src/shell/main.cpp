// Program entry of the runner: until games can be played it prints the
// start-up banner and how to run it.
#include "foundation/console.h"

static const char kUsage[] =
    "Usage: runner [-game FILE] [switches]\n"
    "  -game FILE      play FILE (default: game.ios beside the runner)\n"
    "  -debug          show the performance overlay\n"
    "  -trace          trace the virtual machine on the console\n"
    "  -ext            disable extension packages\n"
    "  -noerrors       turn run-time error display off (game options turn it on)\n"
    "  -oldexec        run text code without compiling it to bytecode\n"
    "  -noaudio        play without sound\n"
    "  -inawindow      play in a window, not full screen\n"
    "  -record FILE    record the input of every step to FILE\n"
    "  -playback FILE  play the input recorded in FILE back\n"
    "  -steam          start as a Steam Workshop game\n";

int main(int argc, char** argv)
{
    dbg_csol->Output("\n***************************************\n*     Kavo Games Mac Runner V0.1      *\n"
                     "***************************************\t \n");
    dbg_csol->Output("%s", kUsage);
    return 0;
}
