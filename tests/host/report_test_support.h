// Shared pieces of the report tests: time logs on the simulated disk, dates, and a user who
// answers message boxes from a script.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/far_pointer.h"
#include "platform/host/host_control.h"
#include "platform/video.h"
#include "records/data_records.h"
#include "records/date_time.h"
#include "records/time_log.h"

namespace report_test {

constexpr const char* LogPath = "C:\\CLIENT.TBD";
constexpr uint16_t EnterKey = 0x1C0D;
constexpr uint16_t EscapeKey = 0x011B;

inline DayNumber Date(int year, int month, int day) { return DateToDayNumber(day, month, year); }
inline ClockTime Time(int hours, int minutes, int seconds) { return hours * 3600 + minutes * 60 + seconds; }

inline LogRecord LogEvent(const char* name, const char* label, DayNumber date, ClockTime time) {
    LogRecord record;
    std::memset(&record, 0, sizeof record);
    record.clientName.Assign(name);
    record.eventLabel.Assign(label);
    record.eventDate = date;
    record.eventTime = time;
    return record;
}

inline std::vector<uint8_t> Bytes(const std::vector<LogRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * sizeof(LogRecord));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

inline void WriteTimeLog(const std::vector<LogRecord>& records) { HostWriteFile(LogPath, Bytes(records)); }

inline std::string RecordBytes(const LogRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The "h:mm:ss" that the text begins with, in seconds; false when it begins otherwise.
inline bool ElapsedSeconds(const std::string& text, uint32_t& seconds) {
    unsigned h = 0, m = 0, s = 0;
    if (text.empty() || text[0] < '0' || text[0] > '9' || sscanf(text.c_str(), "%u:%2u:%2u", &h, &m, &s) != 3)
        return false;
    seconds = h * 3600 + m * 60 + s;
    return true;
}

// The total of an export's lengths for each client (as the file names it), in seconds; a
// client whose lines bill nothing is there with 0. Names must hold no comma.
inline std::map<std::string, uint32_t> ExportTotals(const std::string& csv) {
    std::map<std::string, uint32_t> totals;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(line);
        while (std::getline(parts, field, ',')) fields.push_back(field);
        std::string client = fields[0].substr(1, fields[0].size() - 2);
        totals[client];
        uint32_t seconds = 0;
        if (fields.size() >= 7 && ElapsedSeconds(fields[6], seconds)) totals[client] += seconds;
    }
    return totals;
}

// The "Elapsed Time:" total of a report or a summary, in seconds.
inline uint32_t ReportTotal(const std::string& report) {
    size_t at = report.rfind("Elapsed Time:");
    uint32_t seconds = 0;
    if (at != std::string::npos) ElapsedSeconds(report.substr(report.find_first_not_of(' ', at + 13), 12), seconds);
    return seconds;
}

// The summary's client lines, in their order: the name under "Client" (column 15) and the
// total under "Elapsed Time" (column 55).
inline std::vector<std::pair<std::string, uint32_t>> SummaryLines(const std::string& summary) {
    std::vector<std::pair<std::string, uint32_t>> lines;
    std::istringstream text(summary);
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find("Elapsed Time:") != std::string::npos) break;
        uint32_t seconds = 0;
        if (line.size() < 55 || line.compare(0, 14, std::string(14, ' ')) != 0 || !ElapsedSeconds(line.substr(54), seconds))
            continue;
        std::string name = line.substr(14, 40);
        name.erase(name.find_last_not_of(' ') + 1);
        lines.emplace_back(name, seconds);
    }
    return lines;
}

// How many more files DOS would open now: a handle left open by the code under test shows as
// one fewer.
inline int FreeHandles() {
    std::vector<FileHandle> opened;
    FileHandle handle;
    while (FileOpen("NUL", OpenMode::Read, handle) == DosError::None) opened.push_back(handle);
    for (FileHandle h : opened) FileClose(h);
    return int(opened.size());
}

// Plays the user at message boxes. At each keyboard poll it looks for a box's frame on the
// message row (row 10) around the screen's middle; a box it has not seen yet gets its message
// recorded and a mark on its frame, and the next scripted answer is typed. While a box stays
// up after an answer (a key it ignores), the next answer is typed too. With the script used
// up nothing is typed, so a box that never closes ends the test through HostKeysExhausted.
class MessageWatcher {
public:
    struct Answer {
        uint16_t key;
        std::function<void()> before;   // done just before the key is typed, may be empty
    };

    explicit MessageWatcher(std::vector<Answer> answers) : answers_(std::move(answers)) {
        HostSetKeyPollHook([this] { Poll(); });
    }
    // Every box answered with Enter.
    static std::vector<Answer> Enters(int count) { return std::vector<Answer>(size_t(count), Answer{EnterKey, nullptr}); }
    MessageWatcher() : MessageWatcher(Enters(20)) {}
    ~MessageWatcher() { HostSetKeyPollHook(nullptr); }
    MessageWatcher(const MessageWatcher&) = delete;
    MessageWatcher& operator=(const MessageWatcher&) = delete;

    const std::vector<std::string>& Messages() const { return messages_; }
    size_t AnswersUsed() const { return next_; }

private:
    static constexpr int MessageRow = 9;        // 0-based
    static constexpr int MiddleColumn = 39;     // 0-based; every box is centred on it
    static constexpr uint8_t FrameBar = 0xB3;
    static constexpr uint8_t Mark = 0x5A;

    void Poll() {
        bool typedLastTime = typed_;
        typed_ = false;
        std::string row = HostScreenRow(MessageRow);
        int left = MiddleColumn, right = MiddleColumn;
        while (left >= 0 && uint8_t(row[size_t(left)]) != FrameBar) --left;
        while (right < int(row.size()) && uint8_t(row[size_t(right)]) != FrameBar) ++right;
        if (left < 0 || right >= int(row.size())) return;
        if (HostScreenAttribute(left, MessageRow) != Mark) {
            std::string text = row.substr(size_t(left + 1), size_t(right - left - 1));
            size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
            messages_.push_back(first == std::string::npos ? "" : text.substr(first, last - first + 1));
            VideoState video = ReadVideoState();
            FarWrite8(MakeFar(video.screenSegment, uint16_t((MessageRow * video.columns + left) * 2 + 1)), Mark);
        } else if (!typedLastTime) {
            return;   // the answer typed earlier is still on its way
        }
        if (next_ >= answers_.size()) return;
        Answer& answer = answers_[next_++];
        if (answer.before) answer.before();
        HostPushKey(answer.key);
        typed_ = true;
    }

    std::vector<Answer> answers_;
    size_t next_ = 0;
    bool typed_ = false;
    std::vector<std::string> messages_;
};

}  // namespace report_test
