// The reader of the loaded game file's code blocks, which the game data installs.
#include "script/vm_gamefile.h"

namespace {

bool NoCodeBlock(int, GameFileCodeBlock* out)
{
    *out = GameFileCodeBlock();
    return false;
}

GameFileCodeBlockReader g_reader = NoCodeBlock;

}  // namespace

bool GameFile_CodeBlock(int index, GameFileCodeBlock* out) { return g_reader(index, out); }

GameFileCodeBlockReader GameFile_SetCodeBlockReader(GameFileCodeBlockReader reader)
{
    GameFileCodeBlockReader previous = g_reader;
    g_reader = reader ? reader : NoCodeBlock;
    return previous;
}
