// A packed game of the interaction built-ins, packed as bytecode and as source, with
// nobody there: messages, questions and text entry answer their defaults, the dialogs
// answered later reach the game through the asynchronous event, the fixed notices are
// printed, the key checks, key map and clearing answer for keys nobody holds, and the
// high-score table keeps what the game adds.
#include "support/code_forms.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class InteractionGame : public BothCodeForms {};

TEST_P(InteractionGame, DialogsNoticesAndHighScores)
{
    ASSERT_TRUE(PackGame("interaction"));
    const gamerun::Run run = PlayCapturingWindow();
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.output << run.errors;

    std::vector<std::string> log = run.GameLog(), answered;
    // The order the answers arrive in is the dialog queue's business.
    for (auto it = log.begin(); it != log.end();)
        if (it->rfind("async ", 0) == 0) {
            answered.push_back(*it);
            it = log.erase(it);
        } else {
            ++it;
        }
    std::sort(answered.begin(), answered.end());
    const std::vector<std::string> expected = {
        "splash silent",
        "messages 1111",
        "question 1",
        "integer 3 0 2",
        "string [1.00] [abc]",
        "big default 304 100 ends .00",
        "message box 1",
        "login with a number 0",
        "show_error reported",
        "directory [] chooser [][]",
        "keys 10000 pressed 100 released 100 wheel 00",
        "map 66 67 300 -1",
        "unmapped 65",
        "kept by the key's clearing [typed] 81",
        "io_clear [] 0",
        "after a message []",
        "high scores Ann=100 DEFAULT=40 [<nobody>]=0",
    };
    EXPECT_EQ(log, expected) << run.output;
    const std::vector<std::string> expectedAnswers = {
        "async integer [3] 3 status 1",  "async login user secret status 1", "async message status 1",
        "async question [1] 1 status 1", "async string [1] 1 status 1",
    };
    EXPECT_EQ(answered, expectedAnswers) << run.output;

    // What the dialogs showed, and the notices of what this platform does not have.
    for (const char* shown : {"\n12345\n",
                              "\n2.50\n",
                              "\none\rtwo\n",
                              "\nhash #\n",
                              "\nh\xC3\xA9llo\rw\xC3\xB6rld\n",
                              "Dialog question: Sure?\n  answered: Yes",
                              "Dialog input: Number?\n  answered: 3\n",
                              "Dialog message: Pick\n  answered: A",
                              "\nHello\rthere\n",
                              "show_info(str) not supported\n",
                              "load_info(str) not supported\n",
                              "show_menu(str,default) not implemented.\n",
                              "message_alpha(alpha) not impleneted\n",
                              "message_size(w,h)not impleneted\n",
                              "message_text_font(name,size,color,style) not impleneted\n",
                              "message_button_font(name,size,color,style) not impleneted\n",
                              "message_input_font(name,size,color,style) not impleneted\n",
                              "message_mouse_color(col) not impleneted\n",
                              "message_input_color(col) not impleneted\n",
                              "message_position(x,y) not impleneted\n",
                              "message_caption(show,str) not impleneted\n",
                              "show_menu_pos(X,Y,str,default) not implemented.\n",
                              "get_color(def) is not implemented\n",
                              "get_directory(dname) not implemented.\n",
                              "get_directory_alt(capt,root) not implemented.\n",
                              "Function F_HighscoreSetFont has no implementation.\n\n"})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown;

    // draw_highscore(0, 0, 100, 100): ten rows 10 pixels apart, names from the left and
    // scores ending at x = 100, nothing to the right of it.
    const gamerun::Picture window = gamerun::ReadPicture(WindowPicture());
    ASSERT_EQ(window.width, 160) << run.output;
    for (int row = 0; row < 10; ++row)
        EXPECT_TRUE(window.AnyLit(88, 99, 10 * row, 10 * row + 9)) << "no score ends at x = 100 in row " << row;
    EXPECT_TRUE(window.AnyLit(0, 10, 0, 9)) << "no name in the first row";
    EXPECT_FALSE(window.AnyLit(100, 159, 0, 99)) << "drawn right of the table";
}

INSTANTIATE_BOTH_CODE_FORMS(InteractionGame);

}  // namespace
