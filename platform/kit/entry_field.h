// Entry fields: one line of text the user edits, bound to a value through a conversion
// callback and checked by a validation callback; free text, or digits set into a picture.
//
// The text is read back into the value only when the dialog accepts and only when the user
// changed it, so an untouched field keeps the value it was set up with. Editing: free text is
// inserted (Ins switches to typing over, shown by a block cursor); a picture field types over
// its digit places and steps over the characters between them. Coming into a field by Tab,
// Shift+Tab or an accelerator marks its whole text: the first character typed replaces it,
// Backspace or Del clears it, a cursor key keeps it. A click puts the cursor where it points.
#pragma once
#include <cstdint>
#include "platform/kit/view.h"
#include "platform/pstring.h"

constexpr int MaxFieldLength = 60;   // a period's note
using FieldText = PString<MaxFieldLength>;

enum class FieldDirection : uint8_t { TextToValue, ValueToText };

class EntryField;
// Moves the content between the field's text and the value the field is bound to.
using FieldConverter = void (*)(EntryField& field, FieldDirection direction);

struct FieldCheck {
    bool valid;
    uint16_t errorCode;    // the validator's own number; 0 when valid
    const char* message;   // shown by the dialog when not valid
};
// Judges the field's text; null accepts every text.
using FieldValidator = FieldCheck (*)(const EntryField& field);

// Passed through to the validator, which decides what they mean.
struct FieldBounds {
    int32_t lower, upper;
};

// The converter of free text bound to a PString whose capacity is the field's: the length
// byte and the characters, with the unused characters set to 0.
void ConvertTextField(EntryField& field, FieldDirection direction);

class EntryField : public View {
public:
    // width columns at interior column and row, holding at most capacity characters (never
    // more than the width or MaxFieldLength). With a picture, its letters are the places of
    // digits and its other characters stand as written; the capacity is the picture's length.
    // The picture must outlive the field. The converter fills the text from the value at once.
    void Set(int column, int row, int width, int capacity, const char* picture, void* value, FieldConverter convert,
             FieldValidator validate, FieldBounds bounds);
    // Free text of any characters bound to a PString of that capacity.
    void SetTextEntry(int column, int row, int width, void* text, int capacity) {
        Set(column, row, width, capacity, nullptr, text, ConvertTextField, nullptr, FieldBounds{0, 0});
    }
    template <int Capacity>
    void SetTextEntry(int column, int row, int width, PString<Capacity>& text) {
        SetTextEntry(column, row, width, &text, Capacity);
    }

    // For converters and validators.
    const FieldText& Text() const { return text_; }
    // The text as the value gives it; the user has not changed it by this.
    void SetText(const char* text, int length);
    const char* Picture() const { return picture_; }
    void* Value() const { return value_; }
    FieldBounds Bounds() const { return bounds_; }
    int Capacity() const { return capacity_; }
    void MarkEmpty(bool empty) { empty_ = empty; }
    bool IsEmpty() const { return empty_; }
    bool Modified() const { return modified_; }

    // Puts the text in as the user's own change (a pick list's choice) and shows it.
    void Replace(const char* text, int length);

    void Draw() const override;
    Command HandleEvent(Event& event) override;
    bool TakesFocus() const override { return true; }
    void Entered(bool byKeyboard) override;
    const char* Refusal() const override;
    void Commit() override;
    void PlaceCursor() const override;

private:
    bool IsPlace(int index) const;
    int NextPlace(int index) const;
    int PreviousPlace(int index) const;
    int Length() const { return text_.Length(); }
    bool Edit(uint16_t keyWord);
    void Type(char c);
    void RemoveAt(int index);
    void ClearText();

    FieldText text_ = {};
    const char* picture_ = nullptr;
    void* value_ = nullptr;
    FieldConverter convert_ = nullptr;
    FieldValidator validate_ = nullptr;
    FieldBounds bounds_ = {};
    uint8_t capacity_ = 0;
    uint8_t cursor_ = 0;   // index of the character at the cursor; the length when after the text
    bool overwrite_ = false;   // Ins typed: characters replace those under the cursor
    bool marked_ = false;
    bool modified_ = false;
    bool empty_ = false;
};
