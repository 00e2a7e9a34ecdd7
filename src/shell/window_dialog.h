// A box drawn in the game window over its last frame, with a message, up to two text
// fields and up to three buttons: the message box with buttons, text entry and the login
// panel. While it is up the game is paused and no step runs; it draws 20 frames a second
// until a button is clicked (or Return chooses the first, Escape the last). The text of the
// field that has the focus starts selected, so typing replaces it.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CBackground;
class CSprite;

struct WindowDialogField {
    std::string text;     // UTF-8, edited by typing
    bool masked = false;  // drawn as one '*' per character (a password)
};

struct WindowDialog {
    std::string message;
    std::vector<WindowDialogField> fields;  // 0 to 2
    std::vector<std::string> buttons;       // 1 to 3 labels, none empty
    CBackground* background = nullptr;      // drawn stretched behind the box; null: grey
    CSprite* buttonSprite = nullptr;        // frames 0 idle, 1 under the mouse, 2 held; null: plain
};

// The box was not shown (there is no game window): the caller answers for it.
constexpr int kWindowDialogNotShown = -2;
// The window was closed while the box was up; the close reaches the main loop as well.
constexpr int kWindowDialogClosed = -1;

// Shows the box until it is answered: the index of the button chosen, or one of the two
// codes above. The pause state, the view and the drawing settings are restored after it,
// and the keys held while it was up do not reach the game.
int RunWindowDialog(WindowDialog& dialog);
// The same in a view of one's own (the game window's is GameView()).
class KVGLView;
int RunWindowDialog(WindowDialog& dialog, KVGLView* view);
// Whether a box is up (the debug window's pause and single step do nothing meanwhile).
bool WindowDialogUp();

// The box's layout in render-target pixels, origin at the top left.
struct DialogRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};
struct WindowDialogLayout {
    DialogRect box, message;
    std::vector<DialogRect> fields, buttons;
};
// For a render size of W x H: the box covers the middle half; the buttons sit 20 pixels
// above its bottom edge, centred W'/(n+1) apart, each as wide as the sprite or, plain, a
// single one half the box and two or three fitted to their widest text (textWidth) within
// their share; the fields stack above the buttons. When that leaves the message (of the
// height messageHeight gives for a wrap width) under the fields, a field too narrow to
// type in or a label wider than its button, as in a small game, the box grows within the
// target until they fit.
WindowDialogLayout LayoutWindowDialog(int W, int H, int buttonCount, int fieldCount, int textWidth, int spriteWidth,
                                      int spriteHeight, const std::function<int(int)>& messageHeight = nullptr);

// The pieces of the boxes, for other panels drawn over the game's frame (the debug window).
// A plain button: filled by the pointer's state (held over it, over it, elsewhere),
// outlined in black, its label centred.
void DrawPlainButton(const DialogRect& button, const std::string& label, bool inside, bool held);
// A grey panel outlined in black, and black text at (x, y) on it.
void DrawPanel(const DialogRect& r);
void DrawPanelText(const std::string& text, int x, int y);
// Runs `draw` as a frame of its own into the bound target of W x H pixels (origin at the
// top left, the default font) and puts back the game's view, colour, alpha, font,
// alignment and flip request after it.
void DrawOverGameFrame(int W, int H, void (*draw)(int W, int H));
