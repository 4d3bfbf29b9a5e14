#pragma once
// The edit box and its text storage.
#include <functional>

#include "toolkit/control.h"
#include "toolkit/scroll_bar.h"

namespace korvana {

// The whole text as one byte string, changed by inserting at or deleting between 1-based byte
// positions, with a table of line records for multi-line layout.
class Ex_EditBuffer {
public:
    struct LineRecord {
        int start;   // 0-based byte index
        int length;  // bytes
    };
    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    void Insert(int position, std::string_view bytes);  // before the byte at position
    void Delete(int from, int to);                       // bytes from .. to - 1
    int Length() const { return static_cast<int>(text_.size()); }
    const std::vector<LineRecord>& Lines() const { return lines_; }
    void SetLines(std::vector<LineRecord> lines) { lines_ = std::move(lines); }

private:
    std::string text_;
    std::vector<LineRecord> lines_;
};

enum EditInputMode : int { InputAny = 0, InputReadOnly = 1, InputPassword = 2, InputDigits = 3, InputDecimal = 4 };

struct EditOptions {
    std::optional<std::string> text{};
    std::optional<Argb> textColour{};        // black at alpha 230
    std::optional<Argb> backgroundColour{};  // white at alpha 160
    std::optional<std::string> fontName{};
    std::optional<float> fontSize{};
    std::optional<int> fontStyle{};
    std::optional<bool> multiLine{};
    std::optional<int> inputMode{};
    std::optional<std::string> passwordChar{};  // "*"
    // Multi-line only: 1 horizontal, 2 vertical, 3 both (the default). Without a horizontal
    // bar lines wrap at the box's width; with one they run on and the box scrolls sideways.
    std::optional<int> scrollBars{};
    std::optional<Argb> borderColour{};         // black at alpha 80
    std::optional<bool> visible{};
};

class Ex_Edit : public Ex_Control {
public:
    ControlHandle Create(ParentRef parent, float x, float y, float w, float h, const EditOptions& options = {});
    LResult OnEvent(unsigned event, WParam w, LParam l) override;
    std::string Text(std::optional<std::string> text = std::nullopt, bool caretToEnd = false);
    int InputMode(std::optional<int> mode = std::nullopt);
    // Selection as 0-based byte offsets (start, end); the caret is at end.
    void SetSelection(int start, int end);
    std::pair<int, int> Selection() const;
    std::string SelectedText() const;
    int caret() const { return caret_; }
    bool caretShown() const { return caretShown_; }
    const Ex_EditBuffer& buffer() const { return buffer_; }
    Ex_ScrollBar& horizontalBar() { return horizontal_; }
    Ex_ScrollBar& verticalBar() { return vertical_; }
    // 88 cut, 67 copy, 86 paste, 65 select all
    void Command(int command);
    void OnChange(std::function<void(Ex_Edit&)> hook) { changeHook_ = std::move(hook); }

private:
    void Paint();
    RectF inner() const;
    bool wraps() const { return multiLine_ && !(scrollBars_ & 1); }
    TextLayout layoutText() const;
    void placeBars();
    std::string displayText() const;
    int toDisplay(int index) const;
    int fromDisplay(int index) const;
    void replaceSelection(const std::string& text);
    void moveCaret(int index, bool extend);
    void ensureCaretVisible();
    void changed();
    int indexAtPoint(LParam l) const;
    int stepChar(int index, int direction) const;
    int stepWord(int index, int direction) const;
    bool accepts(const std::string& text) const;
    void relayout();

    Ex_EditBuffer buffer_;
    Argb textColour_ = argb(230, 0, 0, 0);
    Argb backgroundColour_ = argb(160, 255, 255, 255);
    Argb borderColour_ = argb(80, 0, 0, 0);
    Font font_;
    bool multiLine_ = false;
    int inputMode_ = InputAny;
    std::string passwordChar_ = "*";
    int scrollBars_ = 0;
    Ex_ScrollBar horizontal_, vertical_;
    int caret_ = 0, anchor_ = 0;
    float scrollX_ = 0, scrollY_ = 0;
    bool caretShown_ = false;
    bool selecting_ = false;
    std::function<void(Ex_Edit&)> changeHook_;
};

}  // namespace korvana
