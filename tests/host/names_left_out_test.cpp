// The message of a client list that could not hold every name of "Client.tbp".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/names_left_out.h"
#include "platform/host/host_control.h"
#include "message_recorder.h"

namespace {
struct LeftOutCase {
    int leftOut;
    std::vector<std::string> messages;
};

TEST(NamesLeftOutTest, TheDialogSaysHowManyNamesTheListLeftOut) {
    const LeftOutCase cases[] = {
        {0, {}},
        {1, {"Not enough memory to list every client: 1 name left out"}},
        {250, {"Not enough memory to list every client: 250 names left out"}},
    };
    for (const LeftOutCase& c : cases) {
        SCOPED_TRACE(c.leftOut);
        HostReset();
        MessageRecorder messages;
        messages.Install();
        ClientNameList list{};
        list.leftOut = c.leftOut;
        ShowNamesLeftOut(list);
        EXPECT_EQ(messages.texts, c.messages);
    }
}
}  // namespace
