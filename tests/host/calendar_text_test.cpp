// iCalendar's pieces: moments, stable ids, and content lines folded at 75 octets in UTF-8.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "reports/calendar_text.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

constexpr const char* OutPath = "C:\\CAL.ICS";

// Writes one content line to a file and returns the file's bytes.
std::string Written(const char* name, const std::string& value, bool asText) {
    HostReset();
    ReportOutput out;
    EXPECT_EQ(OpenReportOutput(out, OutPath), 0);
    WriteContentLine(out, name, value.data(), int(value.size()), asText);
    EXPECT_EQ(CloseReportOutput(out), 0);
    std::vector<uint8_t> bytes = HostReadFile(OutPath);
    return std::string(bytes.begin(), bytes.end());
}

// The lines of a written file, each without its CR LF; false when a line break is not CR LF.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < file.size()) {
        size_t end = file.find("\r\n", from);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(file.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// Undoes the folding: a line that opens with a blank goes on the line before it.
std::string Unfolded(const std::vector<std::string>& lines) {
    std::string whole;
    for (const std::string& line : lines) whole += line[0] == ' ' ? line.substr(1) : line;
    return whole;
}

TEST(CalendarMoment, LocalTimeFloatsAndTheStampIsMarkedUtc) {
    EXPECT_EQ(std::string(CalendarMomentText(Date(2026, 3, 2), Time(9, 5, 7), false).text, 15), "20260302T090507");
    CalendarMoment stamp = CalendarMomentText(Date(1999, 12, 31), Time(23, 59, 59), true);
    EXPECT_EQ(std::string(stamp.text, size_t(stamp.Length())), "19991231T235959Z");
}

TEST(CalendarEventUid, TheSameKeyAndMomentsGiveTheSameIdAndAnyChangeAnother) {
    ClientName acme, other;
    acme.Assign("ACME");
    other.Assign("ACME LTD");
    LogRecord start = LogEvent("ACME", StartLabel, Date(2026, 3, 2), Time(9, 0, 0));
    LogRecord stop = LogEvent("ACME", StopLabel, Date(2026, 3, 2), Time(10, 0, 0));
    LogRecord later = LogEvent("ACME", StopLabel, Date(2026, 3, 2), Time(10, 0, 1));
    auto text = [](const CalendarUid& uid) { return std::string(uid.text, size_t(uid.Length())); };
    EXPECT_EQ(text(CalendarEventUid(acme, start, stop)), text(CalendarEventUid(acme, start, stop)));
    EXPECT_NE(text(CalendarEventUid(acme, start, stop)), text(CalendarEventUid(acme, start, later)));
    EXPECT_NE(text(CalendarEventUid(acme, start, stop)), text(CalendarEventUid(other, start, stop)));
    // A full-length key with accented letters still fits and stays plain ASCII.
    ClientName longest;
    longest.Assign("\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82");
    std::string uid = text(CalendarEventUid(longest, start, stop));
    EXPECT_EQ(uid.size(), size_t(15 + 1 + 15 + 1 + 50 + 8));
    for (char c : uid) EXPECT_TRUE(c > 32 && c < 127) << uid;
}

TEST(CalendarContentLine, CodePage437BecomesUtf8AndTextIsEscaped) {
    struct Case {
        std::string value;
        bool asText;
        std::string line;
    } cases[] = {
        {"Acme Ltd", true, "SUMMARY:Acme Ltd\r\n"},
        {"Caf\x82 M\x81ller", true, "SUMMARY:Caf\xC3\xA9 M\xC3\xBCller\r\n"},      // é, ü
        {"\xE1 \x9C \xC9", true, "SUMMARY:\xC3\x9F \xC2\xA3 \xE2\x95\x94\r\n"},     // ß, £, ╔
        {"a,b;c\\d", true, "SUMMARY:a\\,b\\;c\\\\d\r\n"},
        {"a,b", false, "SUMMARY:a,b\r\n"},
        {std::string("bell\x07tab\x09", 9), true, "SUMMARY:bell?tab?\r\n"},
        {"", true, "SUMMARY:\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Written("SUMMARY", c.value, c.asText), c.line) << c.value;
}

TEST(CalendarContentLine, LongLinesFoldAt75OctetsWithoutSplittingACharacter) {
    // Plain letters, two-octet letters at every offset of the fold, and three-octet signs.
    std::string plain(200, 'x');
    std::string accented;
    for (int i = 0; i < 60; ++i) accented += i % 3 == 0 ? "\x82" : "e";
    std::string boxes(40, '\xC9');
    for (const std::string& value : {plain, accented, boxes, "x" + accented, "xx" + boxes}) {
        std::vector<std::string> lines = Lines(Written("DESCRIPTION", value, true));
        ASSERT_FALSE(lines.empty());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(lines[i].size(), size_t(CalendarLineOctets));
            if (i > 0) {
                EXPECT_EQ(lines[i][0], ' ');
            }
            // A line never starts with a UTF-8 continuation octet after its blank.
            size_t first = i > 0 ? 1 : 0;
            ASSERT_GT(lines[i].size(), first);
            EXPECT_NE(uint8_t(lines[i][first]) & 0xC0, 0x80) << "line " << i;
        }
        std::string expected = "DESCRIPTION:";
        for (char c : value) {
            uint16_t code = CodePoint437(uint8_t(c));
            if (code < 0x80) expected += char(code);
            else if (code < 0x800) expected += {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
            else expected += {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
        }
        EXPECT_EQ(Unfolded(lines), expected);
    }
}
}  // namespace
