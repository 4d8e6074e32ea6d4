// Date and time entry fields: text and value through the pictures, and their checks.
#include "boxes/date_fields.h"
#include "records/date_time.h"

namespace {
constexpr int FieldWidth = 8;

DateText TextOf(const EntryField& field) {
    DateText text;
    text.Assign(field.Text());
    return text;
}

void Show(EntryField& field, const DateText& text) { field.SetText(text.text, text.Length()); }

// The bounds test: with an upper bound of 0 the field has no range, and every value passes.
FieldCheck Check(int32_t value, const EntryField& field, const char* invalid) {
    if (value == -1) return FieldCheck{false, InvalidValueCode, invalid};
    FieldBounds bounds = field.Bounds();
    if (value < bounds.lower || value > bounds.upper)
        return FieldCheck{bounds.upper == 0, OutOfRangeCode, "Value not in valid range"};
    return FieldCheck{true, 0, nullptr};
}
}  // namespace

void ConvertDateField(EntryField& field, FieldDirection direction) {
    DayNumber& date = *static_cast<DayNumber*>(field.Value());
    if (direction == FieldDirection::TextToValue) date = TextToDate(field.Picture(), TextOf(field));
    else Show(field, DateToText(field.Picture(), date));
    field.MarkEmpty(date == -1);
}

FieldCheck ValidateDateField(const EntryField& field) {
    return Check(TextToDate(field.Picture(), TextOf(field)), field, "Invalid date");
}

void ConvertTimeField(EntryField& field, FieldDirection direction) {
    ClockTime& time = *static_cast<ClockTime*>(field.Value());
    if (direction == FieldDirection::TextToValue) time = TextToTimeOfDay(field.Picture(), TextOf(field));
    else Show(field, TimeToText(field.Picture(), time));
    field.MarkEmpty(time == -1);
}

FieldCheck ValidateTimeField(const EntryField& field) {
    return Check(TextToTimeOfDay(field.Picture(), TextOf(field)), field, "Invalid time");
}

void SetDateField(EntryField& field, int column, int row, DayNumber& date) {
    field.Set(column, row, FieldWidth, FieldWidth, DatePicture, &date, ConvertDateField, ValidateDateField, FieldBounds{0, 0});
}

void SetTimeField(EntryField& field, int column, int row, ClockTime& time) {
    field.Set(column, row, FieldWidth, FieldWidth, TimePicture, &time, ConvertTimeField, ValidateTimeField, FieldBounds{0, 0});
}
