// The one pairing of starts and stops: walked forwards (the report, the summary, the export) and
// backwards (Modify's list) the entries fall into the same periods; the stops before the first
// start; which start is the running period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host_control.h"
#include "reports/period_pairing.h"
#include "report_test_support.h"

namespace {
using namespace report_test;

const DayNumber Day = Date(2026, 12, 1);

class PeriodPairingTest : public ::testing::Test {
protected:
    void SetUp() override { HostReset(); }
    void TearDown() override { ReleaseReportEntries(entries); }

    // Entry i (from 1) is a start ('S'), a stop ('E') or a record with another label ('x'),
    // at hour i of the day.
    Selection Store(const std::string& labels) {
        ReleaseReportEntries(entries);
        EXPECT_EQ(CreateReportEntries(entries, uint16_t(labels.size() + 1), 32000), 0);
        for (size_t i = 0; i < labels.size(); ++i) {
            const char* label = labels[i] == 'S' ? StartLabel : labels[i] == 'E' ? StopLabel : "START TIME";
            LogRecord record = LogEvent("ACME", label, Day, Time(int(i) + 1, 0, 0));
            EXPECT_TRUE(PutEntry(entries, uint16_t(i + 1), ReportEntry{record, uint16_t(i + 1)}));
        }
        return Selection{uint16_t(labels.size()), 0};
    }

    // The periods as "first-last:kind", kind I, S (start alone), E (stop alone) or R.
    static std::string Text(const PairedPeriod& period) {
        const char kinds[] = {'I', 'S', 'E', 'R'};
        return std::to_string(period.first) + "-" + std::to_string(period.last) + ":" + kinds[int(period.kind)];
    }

    std::vector<std::string> Forwards(PeriodWalk walk) {
        std::vector<std::string> periods;
        PairedPeriod period;
        while (NextPeriod(walk, entries, period)) periods.push_back(Text(period));
        return periods;
    }

    std::vector<std::string> Backwards(const PeriodWalk& walk) {
        std::vector<std::string> periods;
        for (uint32_t last = walk.entryCount; last >= walk.first;) {
            PairedPeriod period = PeriodEndingAt(walk, entries, uint16_t(last));
            EXPECT_EQ(period.last, last);
            periods.insert(periods.begin(), Text(period));
            last = uint32_t(period.first) - 1;
        }
        return periods;
    }

    ReportEntries entries{};
};

RunningPeriod AcmeRunsSince(int hour) {
    StatusRecord status{};
    status.clientName.Assign(" acme");
    status.eventDate = Day;
    status.eventTime = Time(hour, 0, 0);
    status.running = 1;
    return RunningPeriodOf(status);
}

TEST_F(PeriodPairingTest, ForwardsAndBackwardsGiveTheSamePeriods) {
    // Every sequence of up to eight starts, stops and other labels, with the first or the last
    // entry's moment running or nothing running, the leading stops kept or left out.
    for (int length = 0; length <= 8; ++length) {
        int sequences = 1;
        for (int i = 0; i < length; ++i) sequences *= 3;
        for (int n = 0; n < sequences; ++n) {
            std::string labels;
            for (int i = 0, rest = n; i < length; ++i, rest /= 3) labels += "SEx"[rest % 3];
            Selection selection = Store(labels);
            for (bool keeps : {false, true}) {
                for (int running : {0, 1, length}) {
                    ReportRequest request = DefaultReportRequest();
                    request.clientName.Assign("Acme");
                    request.keepsLeadingStop = keeps;
                    PeriodWalk walk =
                        BeginPeriods(entries, selection, request, running == 0 ? NothingRunning() : AcmeRunsSince(running));
                    EXPECT_EQ(Forwards(walk), Backwards(walk)) << labels << (keeps ? " keeps" : "") << " running " << running;
                }
            }
        }
    }
}

TEST_F(PeriodPairingTest, EachEntryFallsIntoItsPeriod) {
    const struct {
        const char* labels;
        bool keeps;
        int runningSince;   // the hour the status says Acme runs since, 0: nothing runs
        std::vector<std::string> periods;
    } cases[] = {
        {"SE", false, 0, {"1-2:I"}},
        {"SSE", false, 0, {"1-1:S", "2-3:I"}},
        {"SEE", false, 0, {"1-2:I", "3-3:E"}},
        {"EESE", false, 0, {"3-4:I"}},
        {"EESE", true, 0, {"1-1:E", "2-2:E", "3-4:I"}},
        {"EE", false, 0, {}},
        {"SES", false, 3, {"1-2:I", "3-3:R"}},
        {"SES", false, 0, {"1-2:I", "3-3:S"}},
        {"SES", false, 2, {"1-2:I", "3-3:S"}},
        {"SS", false, 1, {"1-1:R", "2-2:S"}},
        {"SS", false, 2, {"1-1:S", "2-2:R"}},
        {"SES", false, 1, {"1-2:I", "3-3:S"}},
        {"ESS", false, 2, {"2-2:R", "3-3:S"}},
        {"ESS", true, 1, {"1-1:E", "2-2:S", "3-3:S"}},
        {"xE", false, 0, {"1-2:I"}},
    };
    for (const auto& c : cases) {
        Selection selection = Store(c.labels);
        ReportRequest request = DefaultReportRequest();
        request.clientName.Assign("ACME ");
        request.keepsLeadingStop = c.keeps;
        RunningPeriod running = c.runningSince == 0 ? NothingRunning() : AcmeRunsSince(c.runningSince);
        EXPECT_EQ(Forwards(BeginPeriods(entries, selection, request, running)), c.periods)
            << c.labels << " running since " << c.runningSince;
    }
    // Another client's running period is not this one's.
    Selection selection = Store("SES");
    ReportRequest request = DefaultReportRequest();
    request.clientName.Assign("Bravo");
    EXPECT_EQ(Forwards(BeginPeriods(entries, selection, request, AcmeRunsSince(3))),
              (std::vector<std::string>{"1-2:I", "3-3:S"}));
}

}  // namespace
