/*
 * Implements a text box that turns keys, mouse, clipboard and input-method text into edits of a
 * UTF-8 byte buffer and paints the result. caret_ and anchor_ are 0-based byte offsets with the
 * selection between them, while Ex_EditBuffer counts positions from 1. Edits by the user end in
 * replaceSelection and then changed, which renews the layout, scrolls to the caret, paints and
 * calls the change hook. Layouts are built from the displayed text, so offsets pass through
 * toDisplay and fromDisplay, which matter in password mode. The scroll offsets are shared by
 * painting, hit testing and the scroll bars and must stay in step.
 */
#include "toolkit/edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "toolkit/popup_menu.h"
#include "toolkit/toolkit.h"
#include "toolkit/window.h"

namespace korvana {

namespace {
constexpr unsigned kCaretBlinkMs = 500;
constexpr Argb kSelectionFill = argb(90, 51, 153, 255), kSelectionLine = argb(200, 51, 153, 255);

// UTF-8 bytes after the first of a character have 10 as their top bits. In "é", stored as C3 A9,
// only A9 matches, so counting the bytes that do not match counts characters.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What a character is for word movement: 0 space, 1 letter or digit, 2 punctuation, 3 any
// non-ASCII character (a run of Chinese counts as one word).
int wordClass(char c) {
    // Plain char may be signed, and std::isalnum is undefined for negative values other than EOF.
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) return 3;
    if (u == ' ' || u == '\t' || u == '\r' || u == '\n') return 0;
    return std::isalnum(u) || u == '_' ? 1 : 2;
}

// A bar that was not created still has its default visible flag set, so both conditions are
// needed.
bool barShown(const Ex_ScrollBar& bar) { return bar.initialized() && bar.visible(); }
}  // namespace

// Position 1 is before the first byte and Length() + 1 appends; values outside that range are
// clamped.
void Ex_EditBuffer::Insert(int position, std::string_view bytes) {
    position = std::clamp(position, 1, Length() + 1);
    text_.insert(static_cast<size_t>(position - 1), bytes);
}

// Removes from the 1-based position from up to but not including to. Delete(2, 4) on "hello"
// leaves "hlo", and a to below from removes nothing.
void Ex_EditBuffer::Delete(int from, int to) {
    from = std::clamp(from, 1, Length() + 1);
    to = std::clamp(to, from, Length() + 1);
    text_.erase(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
}

// The text, font, colours and mode are set before InitControl because that call already sends the
// first paint event, which reads them.
ControlHandle Ex_Edit::Create(ParentRef parent, float x, float y, float w, float h, const EditOptions& o) {
    buffer_.SetText(o.text.value_or(""));
    textColour_ = o.textColour.value_or(argb(230, 0, 0, 0));
    backgroundColour_ = o.backgroundColour.value_or(argb(160, 255, 255, 255));
    borderColour_ = o.borderColour.value_or(argb(80, 0, 0, 0));
    font_ = controlFont(o.fontName, o.fontSize, o.fontStyle);
    multiLine_ = o.multiLine.value_or(false);
    inputMode_ = o.inputMode.value_or(InputAny);
    passwordChar_ = o.passwordChar.value_or("*");
    // Bit 1 asks for the horizontal bar and bit 2 for the vertical one, so the default 3 allows
    // both. A single-line edit has none.
    scrollBars_ = multiLine_ ? o.scrollBars.value_or(3) : 0;
    caret_ = anchor_ = 0;
    scrollX_ = scrollY_ = 0;
    // The fade interval of 0 matters: the caret's blink timer uses the same window and handle as a
    // fade timer, and BeginPaint would kill it at each paint if the interval were positive.
    ControlHandle handle = InitControl(parent, {x, y, w, h}, KIND_EDIT, o.visible, true, CursorKind::IBeam, 0);
    if (!handle) return handle;
    // The bars are children of this control, so they can only be created once it is initialised.
    for (int orientation : {1, 2}) {
        if (!(scrollBars_ & orientation)) continue;
        Ex_ScrollBar& bar = orientation == 1 ? horizontal_ : vertical_;
        float& offset = orientation == 1 ? scrollX_ : scrollY_;
        bar.Create(*this, x, y, 10, 10, orientation, false);
        // Only the offset changes here. The caret is not brought into view, so the user can scroll
        // away from it.
        bar.onScroll([this, &offset](int position) {
            offset = static_cast<float>(position);
            Paint();
        });
    }
    relayout();
    return handle;
}

// The text area relative to the control's corner. A 200 by 100 edit showing only the vertical bar
// gets 200 - 8 - 12 = 180 by 96. Very small controls give 0, not a negative size.
RectF Ex_Edit::inner() const {
    const RectF& r = rect();
    float right = barShown(vertical_) ? 12 : 0, bottom = barShown(horizontal_) ? 10 : 0;
    return {4, 2, std::max(0.0f, r.w - 8 - right), std::max(0.0f, r.h - 4 - bottom)};
}

// The wrap width comes from inner(), so showing or hiding a bar makes an earlier layout out of
// date.
TextLayout Ex_Edit::layoutText() const { return TextLayout(displayText(), font_, wraps() ? inner().w : 0); }

// Child rectangles use window coordinates, hence the added r.x and r.y. Each bar gives up its end
// when the other is shown, so they do not overlap in the corner.
void Ex_Edit::placeBars() {
    const RectF& r = rect();
    if (vertical_.initialized())
        vertical_.Move(r.x + r.w - 12, r.y + 2, 10.0f, r.h - 4 - (barShown(horizontal_) ? 10 : 0));
    if (horizontal_.initialized())
        horizontal_.Move(r.x + 2, r.y + r.h - 12, r.w - 4 - (barShown(vertical_) ? 12 : 0), 10.0f);
}

std::string Ex_Edit::displayText() const {
    if (inputMode_ != InputPassword) return buffer_.Text();
    std::string shown;
    // One mask for each character, not each byte: "aé" is three bytes but shows as two masks.
    for (char c : buffer_.Text())
        if (!continuation(c)) shown += passwordChar_;
    return shown;
}

// In password mode every character shows as one mask string.
int Ex_Edit::toDisplay(int index) const {
    if (inputMode_ != InputPassword) return index;
    // With a three-byte mask, offset 2 in "éa" follows one character and becomes display offset 3.
    int chars = 0;
    for (int i = 0; i < index && i < buffer_.Length(); ++i)
        if (!continuation(buffer_.Text()[static_cast<size_t>(i)])) ++chars;
    return chars * static_cast<int>(passwordChar_.size());
}

int Ex_Edit::fromDisplay(int index) const {
    if (inputMode_ != InputPassword) return index;
    // Division drops a partial mask: with a three-byte mask, display offset 7 means two
    // characters. The lower bound of 1 avoids dividing by zero when the mask is empty.
    int chars = index / std::max(1, static_cast<int>(passwordChar_.size()));
    int i = 0;
    while (i < buffer_.Length() && chars > 0) {
        i = stepChar(i, 1);
        --chars;
    }
    return i;
}

// Moves by one whole character and stays put at either end. In "aé" it goes from 1 to 3 and back
// to 1, so an index that starts on a character boundary remains on one.
int Ex_Edit::stepChar(int index, int direction) const {
    const std::string& text = buffer_.Text();
    int n = static_cast<int>(text.size());
    if (direction > 0) {
        if (index >= n) return n;
        ++index;
        while (index < n && continuation(text[static_cast<size_t>(index)])) ++index;
    } else {
        if (index <= 0) return 0;
        --index;
        while (index > 0 && continuation(text[static_cast<size_t>(index)])) --index;
    }
    return index;
}

// Forward: to the start of the next word; backward: to the start of this or the previous word.
// A password's words would tell its make-up, so there the caret goes to an end.
int Ex_Edit::stepWord(int index, int direction) const {
    if (inputMode_ == InputPassword) return direction > 0 ? buffer_.Length() : 0;
    const std::string& text = buffer_.Text();
    auto classAt = [&](int i) { return wordClass(text[static_cast<size_t>(i)]); };
    if (direction > 0) {
        int n = buffer_.Length();
        // Leaves the current run, then the spaces after it: in "foo  bar" 0 goes to 5. In "foo,
        // bar" it stops at 3, because the comma is a run of its own.
        if (index < n && classAt(index) != 0)
            for (int kind = classAt(index); index < n && classAt(index) == kind;) index = stepChar(index, 1);
        while (index < n && classAt(index) == 0) index = stepChar(index, 1);
        return index;
    }
    while (index > 0 && classAt(stepChar(index, -1)) == 0) index = stepChar(index, -1);
    // Spaces to the left have been passed by now, so this goes back over one run: in "foo bar "
    // the caret moves from 8 to 7 and then to 4.
    if (index > 0)
        for (int kind = classAt(stepChar(index, -1)); index > 0 && classAt(stepChar(index, -1)) == kind;)
            index = stepChar(index, -1);
    return index;
}

void Ex_Edit::relayout() {
    if (!multiLine_) return;
    // A bar shown takes room from the text, which may call for the other bar: settle in turns.
    for (int turn = 0; turn < 3; ++turn) {
        TextLayout layout = layoutText();
        RectF area = inner();
        // A bar that was not created counts as not needed, which matches barShown, so an edit
        // without bars settles on the first turn.
        bool needV = vertical_.initialized() && layout.height() > area.h;
        bool needH = horizontal_.initialized() && layout.width() > area.w;
        if (needV == barShown(vertical_) && needH == barShown(horizontal_)) break;
        if (vertical_.initialized()) vertical_.Visible(needV);
        if (horizontal_.initialized()) horizontal_.Visible(needH);
    }
    // Done once visibility has settled, as each bar's length depends on whether the other is
    // shown.
    placeBars();
    // The last turn may have changed a bar after measuring, so the text is measured again before
    // the line records and ranges are set.
    TextLayout layout = layoutText();
    RectF area = inner();
    std::vector<Ex_EditBuffer::LineRecord> lines;
    for (const TextLayout::Line& line : layout.lines()) lines.push_back({line.start, line.length});
    buffer_.SetLines(std::move(lines));
    if (vertical_.initialized()) {
        vertical_.SetRange(static_cast<int>(std::ceil(layout.height())), static_cast<int>(area.h), font_.height());
        // The offset is read back from the bar after its range changed, so that the text is drawn
        // where the bar stands.
        scrollY_ = static_cast<float>(vertical_.Position());
    }
    if (horizontal_.initialized()) {
        // room for the caret after the longest line
        horizontal_.SetRange(static_cast<int>(std::ceil(layout.width())) + 2, static_cast<int>(area.w), font_.height());
        scrollX_ = static_cast<float>(horizontal_.Position());
    }
}

// Without a text this only reads. Setting one does not call the change hook, which reports edits
// made through changed(). relayout is not called here either; it runs when OnEvent gets
// EV_NOTIFY_A.
std::string Ex_Edit::Text(std::optional<std::string> text, bool caretToEnd) {
    if (text) {
        buffer_.SetText(*text);
        caret_ = anchor_ = caretToEnd ? buffer_.Length() : 0;
        scrollX_ = scrollY_ = 0;
        for (Ex_ScrollBar* bar : {&horizontal_, &vertical_})
            if (bar->initialized()) bar->Position(0);
        if (initialized()) currentHost().postMessage(WindowHandle(), TM_NOTIFY_A, 0, static_cast<LParam>(Handle()));
        Paint();
    }
    return buffer_.Text();
}

int Ex_Edit::InputMode(std::optional<int> mode) {
    if (mode) {
        // The buffer, caret and anchor stay valid because they refer to the real text; only the
        // display changes. Text already present is not checked against the new mode.
        inputMode_ = *mode;
        Paint();
    }
    return inputMode_;
}

// end becomes the caret and may lie before start. Both are clamped to the text but not moved to a
// character boundary, so the caller must pass offsets that lie on one.
void Ex_Edit::SetSelection(int start, int end) {
    anchor_ = std::clamp(start, 0, buffer_.Length());
    caret_ = std::clamp(end, 0, buffer_.Length());
    ensureCaretVisible();
    Paint();
}

std::pair<int, int> Ex_Edit::Selection() const { return {std::min(anchor_, caret_), std::max(anchor_, caret_)}; }

std::string Ex_Edit::SelectedText() const {
    auto [from, to] = Selection();
    return buffer_.Text().substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

// Text is taken or refused as a whole: pasting "12a" into a digits-only edit inserts nothing.
bool Ex_Edit::accepts(const std::string& text) const {
    if (inputMode_ == InputReadOnly) return false;
    if (inputMode_ == InputDigits || inputMode_ == InputDecimal)
        return std::all_of(text.begin(), text.end(), [this](char c) {
            return (c >= '0' && c <= '9') || (inputMode_ == InputDecimal && c == '.');
        });
    return true;
}

// Does not look at the input mode, so callers must have checked for read-only and unacceptable
// text.
void Ex_Edit::replaceSelection(const std::string& text) {
    auto [from, to] = Selection();
    // The + 1 converts to the buffer's 1-based positions. Replacing 1 to 3 of "hello" with "XY"
    // deletes (2, 4), inserts at 2 to give "hXYlo" and leaves the caret at 3.
    buffer_.Delete(from + 1, to + 1);
    buffer_.Insert(from + 1, text);
    caret_ = anchor_ = from + static_cast<int>(text.size());
    changed();
}

void Ex_Edit::changed() {
    // This order matters: relayout may show a bar and shrink the area that the caret must fit
    // into, and painting needs the final offsets. The hook comes last so that it sees the finished
    // state.
    relayout();
    ensureCaretVisible();
    Paint();
    if (changeHook_) changeHook_(*this);
}

void Ex_Edit::moveCaret(int index, bool extend) {
    caret_ = std::clamp(index, 0, buffer_.Length());
    // When extending, the anchor stays behind and the selection spans from it to the caret.
    if (!extend) anchor_ = caret_;
    ensureCaretVisible();
    Paint();
}

void Ex_Edit::ensureCaretVisible() {
    RectF area = inner();
    TextLayout layout = layoutText();
    RectF at = layout.caretRect(toDisplay(caret_));
    if (!wraps()) {
        // Keeps 2 units free for the caret. With an area 100 wide and the caret at 150, the offset
        // becomes 52 and the caret appears at 98. The left edge is tested second, so it wins if
        // both cannot be met.
        if (at.x - scrollX_ > area.w - 2) scrollX_ = at.x - area.w + 2;
        if (at.x - scrollX_ < 0) scrollX_ = at.x;
        scrollX_ = std::max(0.0f, scrollX_);
        if (horizontal_.initialized()) horizontal_.Position(static_cast<int>(std::ceil(scrollX_)));
    }
    if (multiLine_) {
        if (at.y + at.h - scrollY_ > area.h) scrollY_ = at.y + at.h - area.h;
        if (at.y - scrollY_ < 0) scrollY_ = at.y;
        scrollY_ = std::max(0.0f, scrollY_);
        if (vertical_.initialized()) vertical_.Position(static_cast<int>(scrollY_));
    }
}

int Ex_Edit::indexAtPoint(LParam l) const {
    RectF area = inner();
    TextLayout layout = layoutText();
    // Has to match originY in Paint, or clicks would miss the drawn text. In a single-line edit 30
    // high with a 16-high font, the inner height is 26 and the top is 2 + 5 = 7.
    float top = multiLine_ ? area.y : area.y + (area.h - static_cast<float>(font_.height())) / 2;
    float x = static_cast<float>(pointX(l)) - rect().x - area.x + scrollX_;
    float y = static_cast<float>(pointY(l)) - rect().y - top + scrollY_;
    return fromDisplay(layout.indexAt(x, y));
}

// Serves the context menu and the Ctrl keys alike; the codes are those of the letters X, C, V and
// A. Password text is not copied to the clipboard, and a read-only edit can be copied but not cut
// or pasted into.
void Ex_Edit::Command(int command) {
    Host& host = currentHost();
    bool password = inputMode_ == InputPassword, readOnly = inputMode_ == InputReadOnly;
    switch (command) {
    case 88:
        if (caret_ != anchor_ && !password && !readOnly) {
            host.setClipboardText(SelectedText());
            replaceSelection("");
        }
        break;
    case 67:
        if (caret_ != anchor_ && !password) host.setClipboardText(SelectedText());
        break;
    case 86:
        if (!readOnly) {
            std::string text = host.clipboardText();
            // A single-line edit drops line breaks instead of refusing the text, so "a" and "b" on
            // two lines paste as "ab".
            if (!multiLine_) text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
            // An empty clipboard must not reach replaceSelection, which would delete the
            // selection.
            if (!text.empty() && accepts(text)) replaceSelection(text);
        }
        break;
    case 65:
        anchor_ = 0;
        caret_ = buffer_.Length();
        Paint();
        break;
    default: break;
    }
}

// Does not pass events on to Ex_Control::OnEvent, so EV_TIMER blinks the caret here and takes no
// fade step. Keys that the edit deals with answer 0; those it leaves to others answer -1.
LResult Ex_Edit::OnEvent(unsigned event, WParam w, LParam l) {
    Host& host = currentHost();
    switch (event) {
    case EV_PAINT:
    case EV_FULL_REPAINT: Paint(); return -1;
    case EV_NOTIFY_A:
    case EV_RESIZED:
        relayout();
        Paint();
        return -1;
    case EV_GOT_FOCUS:
        caretShown_ = true;
        host.setTimer(WindowHandle(), Handle(), kCaretBlinkMs);
        host.startTextInput(WindowHandle(), inputMode_ != InputPassword);
        Paint();
        return -1;
    case EV_LOST_FOCUS:
        caretShown_ = false;
        host.killTimer(WindowHandle(), Handle());
        // The setting is made for the whole window, so the password edit's false is taken back
        // when it loses the focus.
        host.startTextInput(WindowHandle(), true);
        Paint();
        return -1;
    case EV_TIMER:
        caretShown_ = !caretShown_;
        Paint();
        return -1;
    case EV_DESTROY:
        host.killTimer(WindowHandle(), Handle());
        return -1;
    case WM_LBUTTONDOWN: {
        int index = indexAtPoint(l);
        // selecting_ is not set for a double-click, so a small mouse movement afterwards does not
        // shrink the full selection.
        if (w == kDoubleClickMarker) {
            anchor_ = 0;
            caret_ = buffer_.Length();
            Paint();
        } else {
            moveCaret(index, (host.modifiers() & MK_SHIFT) != 0);
            selecting_ = true;
        }
        return -1;
    }
    case WM_MOUSEMOVE:
        // w holds either mouse key flags or this control's own handle, and both continue the drag.
        if (selecting_ && (w & MK_LBUTTON || w == Handle())) moveCaret(indexAtPoint(l), true);
        return -1;
    case WM_LBUTTONUP:
        selecting_ = false;
        return -1;
    case WM_RBUTTONUP:
        if (inputMode_ != InputPassword) {
            Ex_PopupMenu& menu = editContextMenu();
            bool hasSelection = caret_ != anchor_, readOnly = inputMode_ == InputReadOnly;
            // The menu is obtained by reference, so its items are set anew for this edit's state
            // before each popup.
            menu.Enable(88, hasSelection && !readOnly);
            menu.Enable(67, hasSelection);
            menu.Enable(86, !readOnly && !host.clipboardText().empty());
            menu.Enable(65, buffer_.Length() > 0);
            // The namespace is needed because the member function Rect hides the type of that
            // name. Adding the window's corner turns window coordinates into screen coordinates.
            korvana::Rect at = host.windowRect(WindowHandle());
            menu.Popup(WindowHandle(), at.x + pointX(l), at.y + pointY(l));
        }
        return -1;
    case WM_COMMAND:
        Command(static_cast<int>(w & 0xFFFF));
        return -1;
    case WM_CHAR: {
        // Backspace (8) and Enter (13) fall below this range and are handled as key presses. The
        // value becomes a single byte, which could not hold a non-ASCII character in UTF-8.
        if (w < 28 || w > 126) return -1;
        std::string text(1, static_cast<char>(w));
        if (accepts(text)) replaceSelection(text);
        return -1;
    }
    case WM_IME_COMPOSITION: {
        if (inputMode_ == InputPassword || !l) return -1;
        std::string text = reinterpret_cast<const char*>(l);
        if (!text.empty() && accepts(text)) replaceSelection(text);
        return -1;
    }
    case WM_MOUSEWHEEL:
        if (multiLine_ && vertical_.initialized() && vertical_.visible()) {
            // The high word is signed and counts 120 to a notch. 0xFF88 is -120, or one notch
            // back, which moves the position down by three font heights.
            int notches = static_cast<std::int16_t>((w >> 16) & 0xFFFF) / 120;
            vertical_.Position(vertical_.Position() - notches * 3 * font_.height());
            scrollY_ = static_cast<float>(vertical_.Position());
            Paint();
        }
        return -1;
    case WM_KEYDOWN: {
        WParam keys = host.modifiers();
        bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
        bool readOnly = inputMode_ == InputReadOnly;
        if (ctrl && (w == 'A' || w == 'C' || w == 'X' || w == 'V')) {
            static constexpr int commands[] = {65, 67, 88, 86};
            Command(commands[w == 'A' ? 0 : w == 'C' ? 1 : w == 'X' ? 2 : 3]);
            return 0;
        }
        switch (w) {
        case VK_LEFT:
        case VK_RIGHT: {
            int direction = w == VK_LEFT ? -1 : 1;
            // Without Ctrl or Shift, an arrow key collapses a selection to its edge: with 2 to 5
            // selected, Left goes to 2 and Right to 5.
            if (ctrl) moveCaret(stepWord(caret_, direction), shift);
            else if (caret_ != anchor_ && !shift) moveCaret(direction < 0 ? Selection().first : Selection().second, false);
            else moveCaret(stepChar(caret_, direction), shift);
            return 0;
        }
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN: {
            TextLayout layout = layoutText();
            // The target is found by asking the layout what lies at a point on the wanted line.
            // For a caret at y 32 with height 16, Up asks at 24 and Down at 56, both at the
            // caret's x; End uses an x far beyond the text.
            RectF at = layout.caretRect(toDisplay(caret_));
            int target;
            if (w == VK_HOME) target = fromDisplay(layout.indexAt(0, at.y + at.h / 2));
            else if (w == VK_END) target = fromDisplay(layout.indexAt(1e6f, at.y + at.h / 2));
            else if (!multiLine_) return -1;
            else target = fromDisplay(layout.indexAt(at.x, w == VK_UP ? at.y - at.h / 2 : at.y + at.h * 1.5f));
            if (ctrl && (w == VK_HOME || w == VK_END)) target = w == VK_HOME ? 0 : buffer_.Length();
            moveCaret(target, shift);
            return 0;
        }
        case VK_BACK:
        case VK_DELETE:
            if (readOnly) return 0;
            if (caret_ == anchor_) {
                // With nothing selected, the neighbouring character is selected and then removed
                // like any selection. At either end of the text the step goes nowhere, so nothing
                // is deleted and the hook is not called.
                int other = stepChar(caret_, w == VK_BACK ? -1 : 1);
                anchor_ = other;
            }
            if (caret_ != anchor_) replaceSelection("");
            return 0;
        case VK_RETURN:
            if (!multiLine_) return -1;
            if (!readOnly) replaceSelection("\n");
            return 0;
        default: return -1;
        }
    }
    default: return -1;
    }
}

void Ex_Edit::Paint() {
    if (!initialized()) return;
    Graphics* g = BeginPaint();
    if (!g) return;
    const float w = rect().w, h = rect().h;
    int rounded = owner()->frameStyle();
    if (rounded) {
        FillRoundRect(*g, {0, 0, w - 1, h - 1}, 4, backgroundColour_);
        DrawRoundRect(*g, {0, 0, w - 1, h - 1}, 4, borderColour_);
    } else {
        g->fillRect({0, 0, w, h}, backgroundColour_);
        g->strokeRect({0, 0, w - 1, h - 1}, borderColour_);
    }
    RectF area = inner();
    TextLayout layout = layoutText();
    float originX = area.x - scrollX_;
    float originY = multiLine_ ? area.y - scrollY_ : area.y + (area.h - static_cast<float>(font_.height())) / 2;
    g->save();
    // Keeps scrolled text out of the margins and from under the bars, until restore() lifts the
    // clip.
    g->clipRect(area);
    auto [from, to] = Selection();
    if (from != to) {
        int a = toDisplay(from), b = toDisplay(to);
        for (const TextLayout::Line& line : layout.lines()) {
            int start = std::max(a, line.start), end = std::min(b, line.start + line.length);
            // Tells whether the selection runs on past this line, which is shown by 4 extra units
            // of width. With lines at 0 to 2 and 3 to 5 and a selection from 1 to 4, only the
            // first line gets them. An empty line inside the selection is visible only through
            // this.
            bool breakSelected = b > line.start + line.length && a <= line.start + line.length;
            if (start > end || (start == end && !breakSelected)) continue;
            RectF left = layout.caretRect(start), right = layout.caretRect(end);
            float width = right.x - left.x + (breakSelected ? 4 : 0);
            RectF box{originX + left.x, originY + line.y, std::max(width, 1.0f), line.height};
            g->fillRect(box, kSelectionFill);
            g->strokeRect({box.x, box.y, box.w - 1, box.h - 1}, kSelectionLine);
        }
    }
    // Drawn after the selection boxes so that the text lies on top of them.
    layout.draw(*g, originX, originY, textColour_);
    if (caretShown_ && IsFocused()) {
        RectF at = layout.caretRect(toDisplay(caret_));
        // Rounded to a whole position because the caret is only 1 wide, and made opaque whatever
        // the text colour's alpha. The font height stands in when the layout reports no height.
        g->fillRect({std::round(originX + at.x), originY + at.y, 1, at.h > 0 ? at.h : static_cast<float>(font_.height())},
                    textColour_ | 0xFF000000);
    }
    g->restore();
    EndPaint();
}

}  // namespace korvana
