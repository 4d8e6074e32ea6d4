// Entry fields: editing keys, the picture's digit places, and the way back to the bound value.
#include "platform/kit/entry_field.h"
#include "platform/kit/cursor.h"
#include "platform/kit/dialog.h"
#include "platform/kit/keys.h"
#include "platform/video.h"

namespace {
constexpr uint8_t LeftKey = 0x4B, RightKey = 0x4D, HomeKey = 0x47, EndKey = 0x4F, DeleteKey = 0x53, InsertKey = 0x52;
constexpr char BackspaceCharacter = '\b';
constexpr uint8_t DeleteCharacter = 0x7F;   // Ctrl+Backspace

bool IsLetter(char c) { return UpperLetter(c) >= 'A' && UpperLetter(c) <= 'Z'; }
}  // namespace

void ConvertTextField(EntryField& field, FieldDirection direction) {
    uint8_t* bound = static_cast<uint8_t*>(field.Value());   // a length byte, then the characters
    int capacity = field.Capacity();
    if (direction == FieldDirection::ValueToText) {
        field.SetText(reinterpret_cast<const char*>(bound + 1), bound[0] > capacity ? capacity : bound[0]);
    } else {
        const FieldText& text = field.Text();
        bound[0] = uint8_t(text.Length());
        for (int i = 0; i < capacity; ++i) bound[1 + i] = i < text.Length() ? uint8_t(text[i]) : 0;
    }
    field.MarkEmpty(field.Text().Length() == 0);
}

void EntryField::Set(int column, int row, int width, int capacity, const char* picture, void* value,
                     FieldConverter convert, FieldValidator validate, FieldBounds bounds) {
    if (picture != nullptr)
        for (capacity = 0; picture[capacity] != 0;) ++capacity;
    if (capacity > width) capacity = width;
    if (capacity > MaxFieldLength) capacity = MaxFieldLength;
    if (capacity < 0) capacity = 0;
    Place(column, row, width);
    picture_ = picture;
    value_ = value;
    convert_ = convert;
    validate_ = validate;
    bounds_ = bounds;
    capacity_ = uint8_t(capacity);
    text_.Clear();
    cursor_ = 0;
    overwrite_ = false;
    marked_ = modified_ = empty_ = false;
    if (convert_ != nullptr) convert_(*this, FieldDirection::ValueToText);
    else SetText("", 0);
}

// A picture field always holds the picture's length: places the value left out are blank, and
// the picture's other characters fill their own positions.
void EntryField::SetText(const char* text, int length) {
    text_.Clear();
    for (int i = 0; i < length && i < capacity_; ++i) text_.Append(text[i]);
    if (picture_ != nullptr)
        for (int i = text_.Length(); i < capacity_; ++i) text_.Append(IsPlace(i) ? ' ' : picture_[i]);
    if (cursor_ > Length()) cursor_ = uint8_t(Length());
}

void EntryField::Replace(const char* text, int length) {
    SetText(text, length);
    modified_ = true;
    marked_ = false;
    cursor_ = uint8_t(Length());
    if (Owner() != nullptr) Draw();
}

bool EntryField::IsPlace(int index) const {
    return picture_ != nullptr && index >= 0 && index < capacity_ && IsLetter(picture_[index]);
}

// The next digit place after index, or the length when none follows.
int EntryField::NextPlace(int index) const {
    if (index >= Length()) return Length();
    do ++index;
    while (index < Length() && picture_ != nullptr && !IsPlace(index));
    return index;
}

// The digit place (or character) before index; -1 when there is none.
int EntryField::PreviousPlace(int index) const {
    do --index;
    while (index >= 0 && picture_ != nullptr && !IsPlace(index));
    return index;
}

void EntryField::Draw() const {
    ScreenRect area = ScreenArea();
    bool focused = Focused();
    uint8_t body = Owner()->ControlAttribute(focused ? DialogColour::FocusedField : DialogColour::Field);
    uint8_t marked = Owner()->WindowAttribute(WindowColour::MarkedText);
    for (int i = 0; i < Width(); ++i) {
        bool inText = i < Length();
        PutCell(area.left + i, area.top, inText ? uint8_t(text_[i]) : ' ', inText && marked_ && focused ? marked : body);
    }
}

void EntryField::PlaceCursor() const {
    ScreenRect area = ScreenArea();
    int offset = cursor_ < Width() ? cursor_ : Width() - 1;
    SetCursorPosition(uint8_t(area.left + offset - 1), uint8_t(area.top - 1));
    if (!overwrite_ || picture_ != nullptr) NormalCursor();
    else BlockCursor();
}

void EntryField::Entered(bool byKeyboard) {
    if (!byKeyboard) return;   // a click places the cursor itself
    marked_ = Length() > 0;
    cursor_ = uint8_t(picture_ != nullptr ? NextPlace(-1) : Length());
}

const char* EntryField::Refusal() const {
    if (validate_ == nullptr) return nullptr;
    FieldCheck check = validate_(*this);
    return check.valid ? nullptr : check.message;
}

void EntryField::Commit() {
    if (!modified_) return;
    if (convert_ != nullptr) convert_(*this, FieldDirection::TextToValue);
    modified_ = false;
}

Command EntryField::HandleEvent(Event& event) {
    if (event.kind == EventKind::MouseDown) {
        ScreenRect area = ScreenArea();
        if (!area.Contains(event.column, event.row)) return Command::None;
        int index = event.column - area.left;
        if (index > Length()) index = Length();
        if (picture_ != nullptr && index < Length() && !IsPlace(index)) index = NextPlace(index);
        cursor_ = uint8_t(index);
        marked_ = false;
    } else if (event.kind != EventKind::Key || !Focused() || !Edit(event.keyWord)) {
        return Command::None;
    }
    event.kind = EventKind::None;
    Draw();
    return Command::None;
}

// True when the key belongs to the field. Enter, Escape, Tab and Alt combinations do not.
bool EntryField::Edit(uint16_t keyWord) {
    uint8_t c = uint8_t(KeyCharacter(keyWord));
    if (c == uint8_t(BackspaceCharacter) || (c == 0 && KeyScanCode(keyWord) == DeleteKey)) {
        if (marked_) {
            ClearText();
        } else if (c != 0) {
            int before = PreviousPlace(cursor_);
            if (before < 0) return true;
            cursor_ = uint8_t(before);
            RemoveAt(before);
        } else if (cursor_ < Length()) {
            RemoveAt(cursor_);
        }
        return true;
    }
    if (c >= ' ' && c != DeleteCharacter) {
        Type(char(c));
        return true;
    }
    if (c != 0) return false;
    switch (KeyScanCode(keyWord)) {
    case LeftKey:
        if (PreviousPlace(cursor_) >= 0) cursor_ = uint8_t(PreviousPlace(cursor_));
        break;
    case RightKey: cursor_ = uint8_t(NextPlace(cursor_)); break;
    case HomeKey: cursor_ = uint8_t(picture_ != nullptr ? NextPlace(-1) : 0); break;
    case EndKey: cursor_ = uint8_t(Length()); break;
    case InsertKey: overwrite_ = !overwrite_; break;
    default: return false;
    }
    marked_ = false;
    return true;
}

// A picture field takes digits only, each into the place at the cursor.
void EntryField::Type(char c) {
    if (picture_ != nullptr && (c < '0' || c > '9')) return;
    if (marked_) ClearText();
    if (picture_ != nullptr) {
        if (cursor_ >= Length()) return;
        text_.text[cursor_] = c;
    } else if (!overwrite_ || cursor_ == Length()) {
        if (Length() >= capacity_) return;
        text_.Append(' ');
        for (int i = Length() - 1; i > cursor_; --i) text_.text[i] = text_.text[i - 1];
        text_.text[cursor_] = c;
    } else {
        text_.text[cursor_] = c;
    }
    cursor_ = uint8_t(NextPlace(cursor_));
    modified_ = true;
}

// A picture keeps its length: the place becomes blank instead.
void EntryField::RemoveAt(int index) {
    if (picture_ != nullptr) {
        text_.text[index] = ' ';
    } else {
        for (int i = index; i + 1 < Length(); ++i) text_.text[i] = text_.text[i + 1];
        text_.length = uint8_t(Length() - 1);
    }
    modified_ = true;
}

void EntryField::ClearText() {
    SetText("", 0);
    cursor_ = uint8_t(picture_ != nullptr ? NextPlace(-1) : 0);
    marked_ = false;
    modified_ = true;
}
