// iCalendar's moments, ids and folded UTF-8 content lines, from Chronex's records.
#include "reports/calendar_text.h"
#include "records/date_time.h"

namespace {
// What code page 437 shows for 80h to FFh: accented letters, box drawing, Greek and signs.
constexpr uint16_t UpperHalf437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Fills from the last digit back, so 7 in two digits gives "07"; digits beyond the width are lost
// from the left. The value must not be negative, and the buffer limits digits to 8.
template <int Capacity>
void AppendDigits(PString<Capacity>& text, int value, int digits) {
    char out[8];
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    for (int i = 0; i < digits; ++i) text.Append(out[i]);
}

// Adds 15 characters after what the text already holds, without clearing it, so an id can take two
// moments in a row.
template <int Capacity>
void AppendMoment(PString<Capacity>& text, DayNumber date, ClockTime time) {
    int day, month, year, hours, minutes, seconds;
    DayNumberToDate(date, day, month, year);
    ClockTimeToTime(time, hours, minutes, seconds);
    AppendDigits(text, year, 4);
    AppendDigits(text, month, 2);
    AppendDigits(text, day, 2);
    text.Append('T');
    AppendDigits(text, hours, 2);
    AppendDigits(text, minutes, 2);
    AppendDigits(text, seconds, 2);
}

// One content line on its way out: the octets of its present fold.
struct FoldedLine {
    ReportOutput& output;
    // Counts octets, not characters, and includes the blank that opens a continued line.
    int octets;

    // The bytes of one call stay together, so whatever must not be split has to come in a single
    // call. At 74 octets one more byte still fits; a two-byte character would make 76, so it opens
    // a new fold, which then holds 3.
    void Put(const char* bytes, int count) {
        if (octets + count > CalendarLineOctets) {
            WriteText(output, "\r\n ", 3);
            octets = 1;
        }
        WriteText(output, bytes, uint16_t(count));
        octets += count;
    }
    // Three bytes are enough for any 16-bit code. For example, 00E9h becomes C3 A9, and 2500h
    // becomes E2 94 80.
    void PutCodePoint(uint16_t code) {
        char bytes[3];
        if (code < 0x80) {
            bytes[0] = char(code);
            Put(bytes, 1);
        } else if (code < 0x800) {
            bytes[0] = char(0xC0 | code >> 6);
            bytes[1] = char(0x80 | (code & 0x3F));
            Put(bytes, 2);
        } else {
            bytes[0] = char(0xE0 | code >> 12);
            bytes[1] = char(0x80 | (code >> 6 & 0x3F));
            bytes[2] = char(0x80 | (code & 0x3F));
            Put(bytes, 3);
        }
    }
};
}  // namespace

CalendarMoment CalendarMomentText(DayNumber date, ClockTime time, bool utc) {
    CalendarMoment text;
    text.Clear();
    AppendMoment(text, date, time);
    // The Z is the sixteenth character and fills the text; the moment itself is not shifted.
    if (utc) text.Append('Z');
    return text;
}

// Two moments, two hyphens and the ending take 40 of the 96 characters, leaving room for a key of
// 28 characters at two digits each.
CalendarUid CalendarEventUid(const ClientName& key, const LogRecord& start, const LogRecord& stop) {
    // The key goes in hexadecimal, so that any character of a name gives a plain id.
    constexpr char Hex[] = "0123456789ABCDEF";
    CalendarUid uid;
    uid.Clear();
    AppendMoment(uid, start.eventDate, start.eventTime);
    uid.Append('-');
    AppendMoment(uid, stop.eventDate, stop.eventTime);
    uid.Append('-');
    for (int i = 0; i < key.Length(); ++i) {
        // The cast keeps characters from 80h up from giving a negative index where char is signed;
        // 82h gives "82".
        uid.Append(Hex[uint8_t(key.text[i]) >> 4]);
        uid.Append(Hex[uint8_t(key.text[i]) & 15]);
    }
    uid.Append("@chronex");
    return uid;
}

uint16_t CodePoint437(uint8_t character) {
    // The table starts at 80h, so 82h reads entry 2, 00E9h.
    if (character >= 0x80) return UpperHalf437[character - 0x80];
    if (character < 0x20 || character == 0x7F) return '?';
    return character;
}

// The name and colon go through the same fold count as the value, so a long name leaves less room
// on the first line.
void WriteContentLine(ReportOutput& output, const char* name, const char* value, int length, bool asText) {
    FoldedLine line{output, 0};
    for (const char* c = name; *c != 0; ++c) line.Put(c, 1);
    line.Put(":", 1);
    for (int i = 0; i < length; ++i) {
        char c = value[i];
        if (asText && (c == '\\' || c == ';' || c == ',')) {
            // The backslash and what it escapes stay on one fold.
            char escaped[2] = {'\\', c};
            line.Put(escaped, 2);
        } else {
            // Conversion happens even when asText is false. A CR or LF inside a note comes out as
            // a question mark, so a value cannot end its line early.
            line.PutCodePoint(CodePoint437(uint8_t(c)));
        }
    }
    // Written past Put, since the line end does not count towards the 75 octets and must never
    // cause a fold.
    WriteText(output, "\r\n", 2);
}

// For fixed words: nothing is escaped, and the value ends at its first zero.
void WriteContentLine(ReportOutput& output, const char* name, const char* zeroTerminated) {
    int length = 0;
    while (zeroTerminated[length] != 0) ++length;
    WriteContentLine(output, name, zeroTerminated, length, false);
}
