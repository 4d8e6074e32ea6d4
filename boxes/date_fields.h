// The date and time entry fields of the Start, Stop and Report dialogs: their conversion and
// validation callbacks, and fields set up with them.
#pragma once
#include "platform/kit/entry_field.h"
#include "records/data_records.h"

constexpr uint16_t InvalidValueCode = 7001;   // the text is not a date (or time)
constexpr uint16_t OutOfRangeCode = 7002;     // a value outside the field's bounds

// Bound to a DayNumber, through the field's picture: text to value stores what TextToDate
// makes of the text, value to text shows DateToText of the value. The field is marked empty
// when the value is -1.
void ConvertDateField(EntryField& field, FieldDirection direction);
// "Invalid date" for a text that reads as -1 (a blank field too); "Value not in valid range"
// for a date outside the bounds, which refuses it only when the upper bound is not 0.
FieldCheck ValidateDateField(const EntryField& field);

// The same for a ClockTime, with TextToTimeOfDay and TimeToText and "Invalid time": a time
// that carries past midnight is refused.
void ConvertTimeField(EntryField& field, FieldDirection direction);
FieldCheck ValidateTimeField(const EntryField& field);

// Eight columns with the picture "mm/dd/yy" or "hh:mm:ss" and the bounds 0 and 0, under which
// every valid date or time is accepted.
void SetDateField(EntryField& field, int column, int row, DayNumber& date);
void SetTimeField(EntryField& field, int column, int row, ClockTime& time);
