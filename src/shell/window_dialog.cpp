// The box drawn in the game window: layout, one frame of drawing, and the loop that
// blocks the main loop until a button is chosen.
#include "shell/window_dialog.h"

#include "gamedata/background.h"
#include "gamedata/sprite.h"
#include "gamedata/text.h"
#include "graphics/draw_colour.h"
#include "graphics/graphics.h"
#include "graphics/render_device.h"
#include "graphics/shapes.h"
#include "graphics/window.h"
#include "runtime/input.h"
#include "runtime/run_state.h"
#include "shell/main_window.h"
#include "shell/platform/dialog_events.h"
#include "shell/platform/game_view.h"
#include "shell/platform/input_capture.h"
#include "shell/platform/stop_signals.h"

#include <algorithm>

namespace {

// The boxes up now (a box runs no game code, so no box opens another: 0 or 1).
int g_BoxesUp = 0;

constexpr int kFrameMilliseconds = 50;  // 20 frames a second
constexpr int kPlainButtonHeight = 20;
constexpr int kFieldHeight = 20, kFieldGap = 8;
// A box grown for a small game keeps this far from the target's edges, and its message
// and fields this far from its own.
constexpr int kBoxMargin = 8, kCompactInset = 10;
constexpr int kMinFieldWidth = 160;
constexpr int kSelection[3] = {51, 102, 204};
constexpr int kMessageSeparation = 20, kButtonSeparation = 10;

uint32_t Colour(int r, int g, int b) { return GR_Draw_Create_Color(r, g, b); }

void Fill(const DialogRect& r, uint32_t colour)
{
    GR_Draw_Set_Color(colour);
    GR_Draw_Rectangle(float(r.x), float(r.y), float(r.x + r.w - 1), float(r.y + r.h - 1), false);
}

void Outline(const DialogRect& r)
{
    GR_Draw_Set_Color(Colour(0, 0, 0));
    GR_Draw_Rectangle(float(r.x), float(r.y), float(r.x + r.w - 1), float(r.y + r.h - 1), true);
}

// Text centred across the width, black.
void CentredText(const std::string& text, float x, float y, int width, int separation)
{
    GR_Draw_Set_Color(Colour(0, 0, 0));
    const int textWidth = GR_Text_Width(text.c_str(), separation, width);
    GR_Text_Draw(x + float(width) * 0.5f - float(textWidth / 2), y, text.c_str(), separation, width);
}

// What a field shows: its text, or one '*' per character when masked.
std::string Shown(const WindowDialogField& field)
{
    if (!field.masked) return field.text;
    std::string stars;
    for (unsigned char c : field.text)
        if ((c & 0xC0) != 0x80) stars.push_back('*');
    return stars;
}

// The end of a text that fits in width pixels (typing goes on at the end, so that stays in
// view): the first character kept found by halving, as the text may be long.
std::string FittingTail(const std::string& text, int width)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    size_t low = 0, high = starts.size();  // the tail from starts[high] (none) always fits
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (GR_Text_Width(text.c_str() + starts[mid], -1, -1) <= width)
            high = mid;
        else
            low = mid + 1;
    }
    return low < starts.size() ? text.substr(starts[low]) : std::string();
}

void EraseLastCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

// What the box changes of the game's drawing, put back when it goes.
class SavedDrawing {
public:
    SavedDrawing()
        : m_View(g_RenderView), m_Colour(GR_Draw_Get_Color()), m_Alpha(GR_Draw_Get_Alpha()),
          m_Font(Graphics_Text::g_Text.fontid), m_HAlign(Graphics_Text::g_Text.halign),
          m_VAlign(Graphics_Text::g_Text.valign)
    {}
    ~SavedDrawing()
    {
        GR_Device_Set_View_Port(m_View.g_ViewPortX, m_View.g_ViewPortY, m_View.g_ViewPortW, m_View.g_ViewPortH);
        GR_Device_Set_View_Area(m_View.g_ViewAreaX, m_View.g_ViewAreaY, m_View.g_ViewAreaW, m_View.g_ViewAreaH,
                                m_View.g_ViewAreaA);
        GR_Draw_Set_Color(m_Colour);
        GR_Draw_Set_Alpha(m_Alpha);
        GR_Text_Set_Font(m_Font);
        Graphics_Text::g_Text.halign = m_HAlign;
        Graphics_Text::g_Text.valign = m_VAlign;
    }
    SavedDrawing(const SavedDrawing&) = delete;
    SavedDrawing& operator=(const SavedDrawing&) = delete;

private:
    RenderView m_View;
    uint32_t m_Colour;
    float m_Alpha;
    int m_Font, m_HAlign, m_VAlign;
};

struct DialogRun {
    WindowDialog& dialog;
    WindowDialogLayout layout;
    std::vector<bool> wasDownOver;
    int focus = 0;
    bool selected = true;  // the focused field's whole text, which typing replaces
};

// One edit of the focused field: typing and erasing replace a selected text.
void Edit(DialogRun& run, const DialogEdit& edit)
{
    std::vector<WindowDialogField>& fields = run.dialog.fields;
    std::string& text = fields[size_t(run.focus)].text;
    switch (edit.kind) {
    case DialogEdit::TYPE:
        if (run.selected) text.clear();
        text += edit.text;
        break;
    case DialogEdit::ERASE:
        if (run.selected)
            text.clear();
        else
            EraseLastCharacter(text);
        break;
    case DialogEdit::NEXT_FIELD:
        run.focus = (run.focus + 1) % int(fields.size());
        // As a tab into a field does, its text is selected.
        run.selected = true;
        return;
    }
    run.selected = false;
}

// One frame: the box, its fields and buttons; the index of a button clicked, else -1.
// A click is a release over a button after a frame (or within one) in which a mouse
// button was held.
int DrawFrame(DialogRun& run, float mouseX, float mouseY, bool held, bool pressed)
{
    const WindowDialog& dialog = run.dialog;
    const WindowDialogLayout& layout = run.layout;
    if (dialog.background)
        dialog.background->DrawStretched(float(layout.box.x), float(layout.box.y), float(layout.box.w),
                                         float(layout.box.h), 0xFFFFFF, 1.0f);
    else
        Fill(layout.box, Colour(128, 128, 128));
    CentredText(dialog.message, float(layout.message.x), float(layout.message.y), layout.message.w, kMessageSeparation);
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const DialogRect& field = layout.fields[i];
        Fill(field, Colour(255, 255, 255));
        Outline(field);
        std::string shown = Shown(dialog.fields[i]);
        const bool focused = int(i) == run.focus;
        const bool selection = focused && run.selected && !shown.empty();
        if (focused && !selection) shown += "|";
        shown = FittingTail(shown, field.w - 8);
        if (selection) {
            // The selection: white text on blue.
            Fill({field.x + 3, field.y + 2, GR_Text_Width(shown.c_str(), -1, -1) + 2, field.h - 4},
                 Colour(kSelection[0], kSelection[1], kSelection[2]));
            GR_Draw_Set_Color(Colour(255, 255, 255));
        } else {
            GR_Draw_Set_Color(Colour(0, 0, 0));
        }
        GR_Text_Draw(float(field.x + 4), float(field.y + 2), shown.c_str(), -1, -1);
    }
    int clicked = -1;
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const DialogRect& button = layout.buttons[i];
        const bool inside = button.Contains(mouseX, mouseY);
        if (!held && (run.wasDownOver[i] || pressed) && inside && clicked < 0) clicked = int(i);
        if (dialog.buttonSprite) {
            int frame = inside ? (held ? 2 : 1) : 0;
            if (frame >= dialog.buttonSprite->GetCount()) frame = 0;
            dialog.buttonSprite->DrawStretched(frame, float(button.x), float(button.y), float(button.w),
                                               float(button.h), 0xFFFFFF, 1.0f);
            CentredText(dialog.buttons[i], float(button.x), float(button.y), button.w, kButtonSeparation);
        } else {
            DrawPlainButton(button, dialog.buttons[i], inside, held);
        }
        run.wasDownOver[i] = held;
    }
    return clicked;
}

}  // namespace

void DrawPlainButton(const DialogRect& button, const std::string& label, bool inside, bool held)
{
    Fill(button, inside ? (held ? Colour(192, 192, 192) : Colour(192, 192, 255)) : Colour(64, 64, 64));
    Outline(button);
    CentredText(label, float(button.x), float(button.y), button.w, kButtonSeparation);
}

void DrawPanel(const DialogRect& r)
{
    Fill(r, Colour(128, 128, 128));
    Outline(r);
}

void DrawPanelText(const std::string& text, int x, int y)
{
    GR_Draw_Set_Color(Colour(0, 0, 0));
    GR_Text_Draw(float(x), float(y), text.c_str(), -1, -1);
}

void DrawOverGameFrame(int W, int H, void (*draw)(int W, int H))
{
    const bool flip = g_Device.g_fFlip;
    {
        SavedDrawing saved;
        GR_Text_Set_Font(-1);
        Graphics_Text::g_Text.halign = Graphics_Text::g_Text.valign = 0;
        GR_Device_Start_Frame();
        GR_Device_Set_View_Port(0, 0, W, H);
        GR_Device_Set_View_Area(0, 0, float(W), float(H), 0);
        draw(W, H);
        GR_Device_Finish_Frame(false);
    }
    g_Device.g_fFlip = flip;
}

namespace {

// The box as the design lays it out: the middle half of the target, the message inset by
// `inset` (30 across, 50 from the top), the buttons 20 above its bottom edge, the fields
// stacked above the buttons. Stacked buttons (labels no row of the target could hold) go
// one under another, as wide as the message.
WindowDialogLayout Arrange(const DialogRect& box, int insetX, int insetTop, int buttonCount, int fieldCount,
                           int textWidth, int spriteWidth, int spriteHeight, bool stacked = false)
{
    WindowDialogLayout layout;
    layout.box = box;
    const DialogRect& R = layout.box;
    layout.message = {R.x + insetX, R.y + insetTop, R.w - 2 * insetX, R.h - insetTop - 50};
    const int n = std::clamp(buttonCount, 1, 3);
    const int w = R.w;
    const int spacing = w / (n + 1);
    int buttonWidth = w - 2 * (w / 4);
    if (spriteWidth > 0)
        buttonWidth = spriteWidth;
    else if (stacked)
        buttonWidth = layout.message.w;
    else if (n > 1)
        buttonWidth = std::max(1, std::min(spacing - kFieldGap, std::max(textWidth + 16, spacing / 2)));
    const int buttonHeight = spriteHeight > 0 ? spriteHeight : kPlainButtonHeight;
    const int rows = stacked ? n : 1;
    const int buttonY = R.y + R.h - 20 - rows * buttonHeight - (rows - 1) * kFieldGap;
    for (int j = 0; j < n; ++j) {
        const int centre = n == 1 || stacked ? w / 2 : (j + 1) * spacing;
        const int y = stacked ? buttonY + j * (buttonHeight + kFieldGap) : buttonY;
        layout.buttons.push_back({centre + R.x - buttonWidth / 2, y, buttonWidth, buttonHeight});
    }
    for (int i = 0; i < fieldCount; ++i)
        layout.fields.push_back({layout.message.x, buttonY - (fieldCount - i) * (kFieldHeight + kFieldGap),
                                 layout.message.w, kFieldHeight});
    return layout;
}

// Whether everything is readable in the layout: the message above the fields (or the
// buttons), fields wide enough to type in, plain buttons that hold their labels.
bool Holds(const WindowDialogLayout& layout, int textWidth, bool plainButtons,
           const std::function<int(int)>& messageHeight)
{
    const int below = layout.fields.empty() ? layout.buttons[0].y : layout.fields[0].y;
    const int height = messageHeight ? messageHeight(layout.message.w) : 0;
    if (layout.message.y + height > below - 4) return false;
    if (!layout.fields.empty() && layout.fields[0].w < kMinFieldWidth) return false;
    return !plainButtons || layout.buttons[0].w >= textWidth + 8;
}

}  // namespace

WindowDialogLayout LayoutWindowDialog(int W, int H, int buttonCount, int fieldCount, int textWidth, int spriteWidth,
                                      int spriteHeight, const std::function<int(int)>& messageHeight)
{
    const float fw = float(W), fh = float(H);
    const DialogRect middle = {int(fw / 4), int(fh / 4), int(fw / 2), int(fh / 2)};
    WindowDialogLayout layout =
        Arrange(middle, 30, 50, buttonCount, fieldCount, textWidth, spriteWidth, spriteHeight);
    const bool plain = spriteWidth <= 0;
    if (Holds(layout, textWidth, plain, messageHeight)) return layout;

    // A small game: the box grows (within a margin of the target's edges) until its
    // buttons hold their labels and the fields their text, and then down until the
    // message fits above them, with narrower insets.
    // Labels wider than their buttons would be in a row across the whole target (each its
    // share, less the gap) go one under another.
    const int n = std::clamp(buttonCount, 1, 3);
    const int widest = W - 2 * kBoxMargin;
    const int rowWidth = n == 1 ? 2 * (textWidth + 16) : (n + 1) * (textWidth + 16 + kFieldGap);
    const bool stacked = plain && n > 1 && widest / (n + 1) - kFieldGap < textWidth;
    int width = middle.w;
    if (plain) width = std::max(width, stacked ? textWidth + 16 + 2 * kCompactInset : rowWidth);
    if (fieldCount > 0) width = std::max(width, kMinFieldWidth + 2 * kCompactInset);
    width = std::min(width, widest);
    const int buttonHeight = spriteHeight > 0 ? spriteHeight : kPlainButtonHeight;
    const int rows = stacked ? n : 1;
    const int below = fieldCount * (kFieldHeight + kFieldGap) + rows * buttonHeight + (rows - 1) * kFieldGap + 20;
    const int message = messageHeight ? messageHeight(width - 2 * kCompactInset) : 0;
    const int height = std::min(std::max(middle.h, kCompactInset + message + 4 + below), H - 2 * kBoxMargin);
    const DialogRect box = {(W - width) / 2, (H - height) / 2, width, height};
    return Arrange(box, kCompactInset, kCompactInset, buttonCount, fieldCount, textWidth, spriteWidth, spriteHeight,
                   stacked);
}

bool WindowDialogUp() { return g_BoxesUp > 0; }

int RunWindowDialog(WindowDialog& dialog) { return RunWindowDialog(dialog, GameView()); }

int RunWindowDialog(WindowDialog& dialog, KVGLView* view)
{
    if (view == nullptr || view->renderTarget() == nullptr || dialog.buttons.empty()) return kWindowDialogNotShown;
    const int W = int(view->renderWidth()), H = int(view->renderHeight());

    const bool wasPaused = g_Run.Run_Paused;
    g_Run.Run_Paused = true;
    ++g_BoxesUp;
    int chosen = kWindowDialogClosed;
    {
        SavedDrawing saved;
        GR_Text_Set_Font(-1);
        Graphics_Text::g_Text.halign = Graphics_Text::g_Text.valign = 0;
        int widest = 0;
        for (const std::string& label : dialog.buttons)
            widest = std::max(widest, GR_Text_Width(label.c_str(), kButtonSeparation, -1));
        const int spriteWidth = dialog.buttonSprite ? dialog.buttonSprite->GetWidth() : 0;
        const int spriteHeight = dialog.buttonSprite ? dialog.buttonSprite->GetHeight() : 0;
        const auto messageHeight = [&dialog](int wrap) {
            return dialog.message.empty() ? 0 : GR_Text_Height(dialog.message.c_str(), kMessageSeparation, wrap);
        };
        DialogRun run{dialog,
                      LayoutWindowDialog(W, H, int(dialog.buttons.size()), int(dialog.fields.size()), widest,
                                         spriteWidth, spriteHeight, messageHeight),
                      std::vector<bool>(dialog.buttons.size(), false)};
        if (!dialog.fields.empty()) StartDialogTextInput();
        // The game's frame is under way: the box's frames end it, so it begins again after.
        GR_Device_Finish_Frame(false);
        for (;;) {
            const DialogEvents events = PumpDialogEvents();
            if (events.closeRequested) {
                RepostQuit();
                break;
            }
            // A stop signal closes the box too; the main loop takes the signal after it.
            if (StopSignalled()) break;
            for (const DialogEdit& edit : events.edits) {
                if (dialog.fields.empty()) break;
                Edit(run, edit);
            }
            // The mouse in render-target pixels, through where the target was last shown.
            const KVRectF area = view->renderArea;
            const float mx = area.w > 0 ? (events.mouseX - area.x) * float(W) / area.w : -1;
            const float my = area.h > 0 ? (events.mouseY - area.y) * float(H) / area.h : -1;

            view->beginRender(false);
            GR_Device_Start_Frame();
            GR_Device_Set_View_Port(0, 0, W, H);
            GR_Device_Set_View_Area(0, 0, float(W), float(H), 0);
            const int clicked = DrawFrame(run, mx, my, events.held, events.pressed);
            GR_Device_Finish_Frame(true);
            view->endRender(GR_Window_Get_Region_Width(), GR_Window_Get_Region_Height(), true);
            if (clicked >= 0) {
                chosen = clicked;
                break;
            }
            if (events.enter) {
                chosen = 0;
                break;
            }
            if (events.escape) {
                chosen = int(dialog.buttons.size()) - 1;
                break;
            }
            DialogSleep(kFrameMilliseconds);
        }
        if (!dialog.fields.empty()) StopDialogTextInput();
        // The rest of the game's frame draws into its target again.
        view->bindFrameTarget();
    }
    GR_Device_Start_Frame();
    --g_BoxesUp;
    g_Run.Run_Paused = wasPaused;
    // The box read the events while it was up, so a key released then still stands held in
    // the window's capture: the capture forgets its keys as well as the game's input state.
    ClearCapturedKeys();
    IO_Clear();
    return chosen;
}
