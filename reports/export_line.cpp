// The export's lines read back: quoted fields, dates and times as the export writes them.
#include "reports/export_line.h"
#include "records/date_time.h"

namespace {
constexpr int MostFields = 9;
constexpr int FieldCapacity = 128;   // a quoted name or note, its quotes undone, fits well
using Field = PString<FieldCapacity>;

// The export's own field names, in its order; the ninth, "Description", may be left out.
constexpr const char* FieldNames[MostFields] = {
    "Client", "Start date", "Start time", "Stop date", "Stop time", "Hours", "Length", "Note", "Description",
};
enum FieldIndex { ClientField, StartDateField, StartTimeField, StopDateField, StopTimeField, NoteField = 7, DescriptionField };

struct Fields {
    Field field[MostFields];
    bool tooLong[MostFields];   // more characters than a field holds
    int count;
};

// Splits a line at its commas; a quoted field keeps its commas and its doubled quotes become
// one. False for a quote left open, text after a closing quote, or more fields than the export
// has.
bool SplitFields(const char* text, int length, Fields& fields) {
    fields.count = 0;
    int i = 0;
    for (;;) {
        if (fields.count == MostFields) return false;
        Field& field = fields.field[fields.count];
        bool& tooLong = fields.tooLong[fields.count];
        field.Clear();
        tooLong = false;
        ++fields.count;
        auto put = [&](char c) {
            if (field.Length() == FieldCapacity) tooLong = true;
            field.Append(c);
        };
        if (i < length && text[i] == '"') {
            ++i;
            for (;;) {
                if (i == length) return false;
                if (text[i] == '"') {
                    if (i + 1 < length && text[i + 1] == '"') {
                        put('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                put(text[i++]);
            }
            if (i < length && text[i] != ',') return false;
        } else {
            while (i < length && text[i] != ',') {
                if (text[i] == '"') return false;
                put(text[i++]);
            }
        }
        if (i == length) return true;
        ++i;   // the comma
    }
}

bool Digits(const Field& field, int from, int count, int& value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
        char c = field.text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

DayNumber ReadDate(const Field& field) {
    int year, month, day;
    if (field.Length() != 10 || field.text[4] != '-' || field.text[7] != '-') return -1;
    if (!Digits(field, 0, 4, year) || !Digits(field, 5, 2, month) || !Digits(field, 8, 2, day)) return -1;
    if (year < 100) return -1;   // a four-digit year is never windowed
    return DateToDayNumber(day, month, year);
}

ClockTime ReadTime(const Field& field) {
    int hours, minutes, seconds;
    if (field.Length() != 8 || field.text[2] != ':' || field.text[5] != ':') return -1;
    if (!Digits(field, 0, 2, hours) || !Digits(field, 3, 2, minutes) || !Digits(field, 6, 2, seconds)) return -1;
    return TimeToClockTime(hours, minutes, seconds);
}

bool IsHeader(const Fields& fields) {
    if (fields.count < MostFields - 1) return false;
    for (int i = 0; i < fields.count; ++i)
        if (!fields.field[i].Equals(FieldNames[i])) return false;
    return true;
}

ExportLine Refused(ExportLine line, ExportLineFault fault) {
    line.fault = fault;
    return line;
}
}  // namespace

ExportLine ReadExportLine(const char* text, int length, bool firstLine) {
    ExportLine line{};
    line.kind = ExportLineKind::Period;
    line.startDate = line.stopDate = -1;
    line.startTime = line.stopTime = -1;
    if (length == 0) {
        line.kind = ExportLineKind::Blank;
        return line;
    }
    static Fields fields;   // out of the small stack
    if (!SplitFields(text, length, fields) || fields.count < MostFields - 1)
        return Refused(line, ExportLineFault::NotAnExportLine);
    if (IsHeader(fields)) {
        line.kind = ExportLineKind::Header;
        return firstLine ? line : Refused(line, ExportLineFault::NotAnExportLine);
    }
    const Field& name = fields.field[ClientField];
    if (fields.tooLong[ClientField] || name.Length() > ClientNameCapacity) return Refused(line, ExportLineFault::NameTooLong);
    line.client.Assign(name);
    if (Trimmed(line.client).Length() == 0) return Refused(line, ExportLineFault::NoName);
    // The Note field marks what bills nothing; a closed period leaves it empty.
    if (fields.field[NoteField].Length() != 0) {
        line.kind = ExportLineKind::Unpaired;
        return line;
    }
    line.startDate = ReadDate(fields.field[StartDateField]);
    line.stopDate = ReadDate(fields.field[StopDateField]);
    if (line.startDate < 0 || line.stopDate < 0) return Refused(line, ExportLineFault::BadDate);
    line.startTime = ReadTime(fields.field[StartTimeField]);
    line.stopTime = ReadTime(fields.field[StopTimeField]);
    if (line.startTime < 0 || line.stopTime < 0) return Refused(line, ExportLineFault::BadTime);
    if (line.stopDate < line.startDate || (line.stopDate == line.startDate && line.stopTime < line.startTime))
        return Refused(line, ExportLineFault::StopBeforeStart);
    if (fields.count == MostFields) {
        const Field& note = fields.field[DescriptionField];
        if (fields.tooLong[DescriptionField] || note.Length() > NoteCapacity) return Refused(line, ExportLineFault::NoteTooLong);
        line.note.Assign(note);
    }
    return line;
}
