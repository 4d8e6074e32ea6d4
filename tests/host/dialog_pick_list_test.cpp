// Pick lists: items from far memory, the highlighted item, scrolling by keys, letters and the
// scroll bar, the choice copied into a linked field, clicks, damaged items, and the dialog
// around a single list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/dialog.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/kit_status.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/pick_list_dialog.h"
#include "platform/kit/push_button.h"
#include "platform/runtime.h"
#include "records/data_records.h"
#include "screen_test_support.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {
// The Start dialog's places: interior columns 9-70, rows 4-20; the list at interior column 19,
// rows 7-15, is screen columns 27-51 and rows 10-18, with its scroll bar in column 52.
constexpr int ListLeft = 27, ListTop = 10, ListRows = 9, BarColumn = 52, FieldRow = 9;
constexpr int OkColumn = 10, ButtonRow = 19;

const std::vector<std::string> Phonetic = {
    "Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliet",
    "Kilo", "Lima", "Mike", " mango", "November", "Oscar", "Papa", "Quebec", "Romeo", "Sierra",
};

// Names laid out as a ClientNameList holds them, in a heap block.
struct FarItems {
    FarPtr block = NilFar();
    uint32_t bytes = 0;
    int stride;

    explicit FarItems(const std::vector<std::string>& names, int itemBytes = int(sizeof(ClientName))) : stride(itemBytes) {
        bytes = uint32_t(names.size() > 0 ? names.size() : 1) * uint32_t(stride);
        block = HeapAlloc(bytes);
        FarFill(block, 0, uint16_t(bytes));
        for (size_t i = 0; i < names.size(); ++i) {
            FarPtr item = FarAdvance(block, uint32_t(i) * uint32_t(stride));
            FarWrite8(item, uint8_t(names[i].size()));
            for (size_t k = 0; k < names[i].size() && int(k) + 1 < stride; ++k)
                FarWrite8(FarAdvance(item, uint32_t(k + 1)), uint8_t(names[i][k]));
        }
    }
    ~FarItems() { HeapFree(block, bytes); }
};

// A name field, the list linked to it under its label, and OK: the layout of Start.
struct ListForm {
    FarItems items;
    ClientName name = {};
    Dialog dialog;
    EntryField field;
    Label label;
    PickList list;
    PushButton ok;
    int listStatus;

    explicit ListForm(const std::vector<std::string>& names, int itemBytes = int(sizeof(ClientName))) : items(names, itemBytes) {
        name.Assign("None");
        listStatus = list.Build(19, 7, 25, ListRows, items.block, itemBytes, int(names.size()));
        EXPECT_EQ(dialog.Build(ScreenRect{9, 4, 70, 20}, ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
        dialog.SetMouseSupport(true);
        dialog.SetMessageHandler([](const char* text) { ShowMessage(text); });
        field.SetTextEntry(19, 6, 25, name);
        label.Set("&Client", 28, 5, list);
        list.LinkField(field);
        ok.Set("O&K", 2, 16, 8, Command::Ok, true);
        for (View* view : std::vector<View*>{&field, &label, &list, &ok}) EXPECT_EQ(dialog.Add(*view), 0);
    }

    Command Run(UserScript& script) { return RunScripted(dialog, script); }
    std::string Name() const { return std::string(name.text, size_t(name.Length())); }
};

std::string ListRow(const ScreenCopy& s, int row) {
    std::string text = s.Text(ListTop + row - 1, ListLeft, ListLeft + 24);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class DialogPickListTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
    }
};

TEST_F(DialogPickListTest, TheListShowsItsFirstRowsWithTheFirstItemHighlighted) {
    ListForm form(Phonetic);
    ASSERT_EQ(form.listStatus, KitStatus::Ok);
    ScreenCopy unfocused, focused;
    UserScript script;
    script.Snapshot(unfocused).Key(keys::AltC).Snapshot(focused).Key(keys::Escape);
    form.Run(script);
    for (int row = 1; row <= ListRows; ++row) EXPECT_EQ(ListRow(unfocused, row), Phonetic[size_t(row - 1)]);
    EXPECT_EQ(unfocused.Attr(ListLeft, ListTop), 0x1E);
    EXPECT_EQ(unfocused.Attr(ListLeft + 24, ListTop), 0x1E);
    EXPECT_EQ(unfocused.Attr(ListLeft, ListTop + 1), 0x17);
    EXPECT_EQ(focused.Attr(ListLeft, ListTop), 0x2F);
    EXPECT_EQ(focused.Attr(ListLeft + 24, ListTop + 8), 0x17);
    // The scroll bar: arrows at both ends, the thumb at the top of the track.
    EXPECT_EQ(focused.Char(BarColumn, ListTop), 0x1E);
    EXPECT_EQ(focused.Char(BarColumn, ListTop + 1), 0xFE);
    for (int row = ListTop + 2; row < ListTop + 8; ++row) EXPECT_EQ(focused.Char(BarColumn, row), 0xB0);
    EXPECT_EQ(focused.Char(BarColumn, ListTop + 8), 0x1F);
    EXPECT_EQ(focused.Attr(BarColumn, ListTop + 4), 0x17);
    // The label's letter in the accelerator colour, nothing of the list past its bar.
    EXPECT_EQ(focused.Text(ListTop - 2, 36, 41), "Client");
    EXPECT_EQ(focused.Attr(36, ListTop - 2), 0x7E);
    EXPECT_EQ(focused.Attr(BarColumn + 1, ListTop), 0x70);
}

TEST_F(DialogPickListTest, KeysMoveTheHighlightAndScrollTheRows) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int current;
        std::string firstRow;
    };
    std::vector<uint16_t> nineDowns(9, keys::Down);
    std::vector<uint16_t> endThenNineUps = {keys::End};
    endThenNineUps.insert(endThenNineUps.end(), 9, keys::Up);
    const Case cases[] = {
        {"Down", {keys::Down}, 2, "Alpha"},
        {"Down past the last row scrolls by one", nineDowns, 10, "Bravo"},
        {"End", {keys::End}, 20, "Lima"},
        {"Up past the first row scrolls back", endThenNineUps, 11, "Kilo"},
        {"PgDn", {keys::PageDown}, 10, "Bravo"},
        {"PgDn stops at the last item", {keys::PageDown, keys::PageDown, keys::PageDown}, 20, "Lima"},
        {"PgUp", {keys::End, keys::PageUp}, 11, "Kilo"},
        {"Home", {keys::End, keys::Home}, 1, "Alpha"},
        {"Up at the first item stays", {keys::Up}, 1, "Alpha"},
        {"a letter finds the next item with it", {0x326D /* m */}, 13, "Echo"},
        {"a leading blank is passed over", {0x326D, 0x324D /* M */}, 14, "Foxtrot"},
        {"the search wraps round", {0x326D, 0x326D, 0x326D}, 13, "Foxtrot"},
        {"a letter no item starts with", {0x2C7A /* z */}, 1, "Alpha"},
    };
    for (const Case& c : cases) {
        ListForm form(Phonetic);
        ScreenCopy seen;
        UserScript script;
        script.Key(keys::AltC);
        for (uint16_t key : c.keys) script.Key(key);
        script.Snapshot(seen).Key(keys::Escape);
        EXPECT_EQ(form.Run(script), Command::Quit) << c.what;
        EXPECT_EQ(form.list.Current(), c.current) << c.what;
        EXPECT_EQ(ListRow(seen, 1), c.firstRow) << c.what;
        int highlighted = 0;
        for (int row = 1; row <= ListRows; ++row)
            if (seen.Attr(ListLeft, ListTop + row - 1) == 0x2F) highlighted = row;
        EXPECT_EQ(ListRow(seen, highlighted), Phonetic[size_t(c.current - 1)]) << c.what;
        EXPECT_EQ(form.Name(), "None") << c.what;   // moving is not choosing
    }
    // Typing in the list never presses a button: "k" finds Kilo instead of OK.
    ListForm form(Phonetic);
    UserScript script;
    script.Key(keys::AltC).Key(0x256B /* k */).Key(keys::Escape);
    EXPECT_EQ(form.Run(script), Command::Quit);
    EXPECT_EQ(form.list.Current(), 11);
}

TEST_F(DialogPickListTest, EnterCopiesTheHighlightedItemIntoTheField) {
    ListForm form(Phonetic);
    ScreenCopy afterChoice;
    UserScript script;
    script.Keys({keys::AltC, keys::Down, keys::Down, keys::Enter}).Snapshot(afterChoice).Key(keys::AltK);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(afterChoice.Text(FieldRow, ListLeft, ListLeft + 24), "Charlie                  ");
    EXPECT_EQ(form.Name(), "Charlie");
    // A chosen name with a blank before it is copied as it is.
    ListForm second(Phonetic);
    UserScript again;
    again.Keys({keys::AltC, 0x326D, 0x326D, keys::Enter, keys::Enter}).Key(keys::AltK);
    EXPECT_EQ(second.Run(again), Command::Ok);
    EXPECT_EQ(second.Name(), " mango");
}

TEST_F(DialogPickListTest, ClicksChooseItemsAndTheScrollBarScrolls) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;   // screen column, row
        int current;
        std::string name;
    };
    const Case cases[] = {
        {"a click on the third row chooses it", {{ListLeft + 5, ListTop + 2}}, 3, "Charlie"},
        {"the down arrow", {{BarColumn, ListTop + 8}}, 2, "None"},
        {"the up arrow", {{BarColumn, ListTop + 8}, {BarColumn, ListTop + 8}, {BarColumn, ListTop}}, 2, "None"},
        {"the track below the thumb pages on", {{BarColumn, ListTop + 6}}, 10, "None"},
        {"the track above the thumb pages back", {{BarColumn, ListTop + 6}, {BarColumn, ListTop + 6}, {BarColumn, ListTop + 1}},
         10, "None"},
        {"a click after scrolling chooses from the rows shown", {{BarColumn, ListTop + 6}, {ListLeft, ListTop}}, 2, "Bravo"},
    };
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        ListForm form(Phonetic);
        UserScript script;
        for (auto click : c.clicks) script.Click(click.first, click.second);
        script.Key(keys::AltK);
        EXPECT_EQ(form.Run(script), Command::Ok) << c.what;
        EXPECT_EQ(form.list.Current(), c.current) << c.what;
        EXPECT_EQ(form.Name(), c.name) << c.what;
    }
}

TEST_F(DialogPickListTest, AShortListHasNoScrollBarAndEmptyRowsChooseNothing) {
    ListForm form({"Zeta", "alpha"});
    ScreenCopy seen;
    UserScript script;
    script.Snapshot(seen).Click(ListLeft, ListTop + 4).Click(BarColumn, ListTop + 8).Key(keys::AltK);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(form.list.Current(), 1);
    EXPECT_EQ(form.Name(), "None");
    EXPECT_EQ(ListRow(seen, 2), "alpha");
    EXPECT_EQ(ListRow(seen, 3), "");
    EXPECT_EQ(seen.Attr(ListLeft, ListTop + 2), 0x17);
    for (int row = ListTop; row < ListTop + ListRows; ++row) {
        EXPECT_EQ(seen.Char(BarColumn, row), ' ');
        EXPECT_EQ(seen.Attr(BarColumn, row), 0x70);
    }
}

TEST_F(DialogPickListTest, AnEmptyListHighlightsNothingAndGivesNothing) {
    ListForm form({});
    ASSERT_EQ(form.listStatus, KitStatus::Ok);
    ScreenCopy seen;
    UserScript script;
    script.Key(keys::AltC).Snapshot(seen).Keys({keys::Down, keys::End, 0x1E61, keys::Enter}).Click(ListLeft, ListTop).Key(keys::AltK);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(form.list.Current(), 0);
    EXPECT_EQ(form.list.Count(), 0);
    EXPECT_EQ(form.Name(), "None");
    for (int row = ListTop; row < ListTop + ListRows; ++row) EXPECT_EQ(seen.Attr(ListLeft, row), 0x17);
}

TEST_F(DialogPickListTest, ItemsAreCutToTheListAndToTheirOwnBytes) {
    // Items of a wider record: a 30-character item shows and copies its first 25 characters.
    std::string longName = "Consolidated Widgets and Sons";
    {
        ListForm form({longName}, 41);
        UserScript script;
        ScreenCopy seen;
        script.Snapshot(seen).Key(keys::AltC).Key(keys::Enter).Key(keys::AltK);
        EXPECT_EQ(form.Run(script), Command::Ok);
        EXPECT_EQ(seen.Text(ListTop, ListLeft, ListLeft + 24), longName.substr(0, 25));
        EXPECT_EQ(form.Name(), longName.substr(0, 25));
    }
    // A damaged length byte reaches no further than the item's own 25 characters.
    ListForm damaged({"Acme", "Beta"});
    FarWrite8(damaged.items.block, 200);
    EXPECT_EQ(damaged.list.Item(1).Length(), 25);
    EXPECT_EQ(std::string(damaged.list.Item(1).text, 4), "Acme");
    EXPECT_EQ(damaged.list.Item(1).text[4], '\0');
    EXPECT_EQ(damaged.list.Item(0).Length(), 0);
    EXPECT_EQ(damaged.list.Item(3).Length(), 0);
    damaged.dialog.Dispose();
}

TEST_F(DialogPickListTest, AListThatCannotHoldItsItemsIsNotBuilt) {
    FarItems items({"Acme"});
    struct Case {
        const char* what;
        int width, height;
        FarPtr block;
        int itemBytes, count;
        int status;
    };
    const Case cases[] = {
        {"built", 25, 9, items.block, 26, 1, KitStatus::Ok},
        {"no items, no block", 25, 9, NilFar(), 26, 0, KitStatus::Ok},
        {"items without a block", 25, 9, NilFar(), 26, 1, KitStatus::BadList},
        {"items without characters", 25, 9, items.block, 1, 1, KitStatus::BadList},
        {"no width", 0, 9, items.block, 26, 1, KitStatus::BadList},
        {"no rows", 25, 0, items.block, 26, 1, KitStatus::BadList},
        {"a negative count", 25, 9, items.block, 26, -1, KitStatus::BadList},
    };
    for (const Case& c : cases) {
        PickList list;
        EXPECT_EQ(list.Build(19, 7, c.width, c.height, c.block, c.itemBytes, c.count), c.status) << c.what;
    }
    // The scroll bar's column must fit in the dialog too.
    Dialog dialog;
    ASSERT_EQ(dialog.Build(ScreenRect{9, 4, 70, 20}, ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
    PickList list;
    ASSERT_EQ(list.Build(38, 7, 25, 9, items.block, 26, 1), KitStatus::Ok);
    EXPECT_EQ(dialog.Add(list), KitStatus::ControlOutside);
    ASSERT_EQ(list.Build(37, 7, 25, 9, items.block, 26, 1), KitStatus::Ok);
    EXPECT_EQ(dialog.Add(list), KitStatus::Ok);
    ASSERT_EQ(list.Build(37, 10, 25, 9, items.block, 26, 1), KitStatus::Ok);
    EXPECT_EQ(dialog.Add(list), KitStatus::ControlOutside);
    dialog.Dispose();
}

// The dialog that asks for one item, in the Delete dialog's layout.
const PickListDialogLayout DeleteLayout = {
    ScreenRect{9, 4, 70, 20}, "Delete a Client", "&Client", 28, 5, 19, 7, 25, 9, "O&K", 10, "Cancel", 49, 16, 8,
};

TEST_F(DialogPickListTest, ThePickListDialogAnswersWithTheHighlightedItem) {
    struct Case {
        const char* what;
        std::function<void(UserScript&)> play;
        Command command;
        int current;
    };
    const Case cases[] = {
        {"Enter at once", [](UserScript& s) { s.Key(keys::Enter); }, Command::Ok, 1},
        {"Down twice, Enter", [](UserScript& s) { s.Keys({keys::Down, keys::Down, keys::Enter}); }, Command::Ok, 3},
        {"a letter and OK's accelerator", [](UserScript& s) { s.Key(0x2267 /* g */).Key(keys::AltK); }, Command::Ok, 7},
        {"a click on an item, then on OK", [](UserScript& s) { s.Click(ListLeft, ListTop + 3).Click(20, 19); }, Command::Ok, 4},
        {"Escape", [](UserScript& s) { s.Keys({keys::Down, keys::Escape}); }, Command::Quit, 2},
        {"Cancel", [](UserScript& s) { s.Click(58, 19); }, Command::Quit, 1},
        {"the right button", [](UserScript& s) { s.Click(ListLeft, ListTop + 3, 2); }, Command::Quit, 1},
    };
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        FillScreenWithPattern();
        ScreenCopy before = CaptureScreen();
        FarItems items(Phonetic);
        PickListDialog dialog;
        ASSERT_EQ(dialog.BuildList(DeleteLayout, items.block, int(sizeof(ClientName)), int(Phonetic.size())), 0);
        ASSERT_EQ(dialog.BuildDialog(ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
        dialog.Box().SetMouseSupport(true);
        ScreenCopy shown;
        UserScript script;
        script.Snapshot(shown);
        c.play(script);
        script.Start();
        EXPECT_EQ(dialog.Run(), c.command) << c.what;
        EXPECT_EQ(dialog.Current(), c.current) << c.what;
        dialog.Close();
        HostSetKeyPollHook(nullptr);
        EXPECT_TRUE(CaptureScreen() == before) << c.what;
        // Heading centred on interior row 1 (column 24), the label, the list, the buttons.
        EXPECT_EQ(shown.Text(4, 32, 46), "Delete a Client") << c.what;
        EXPECT_EQ(shown.Text(8, 36, 41), "Client") << c.what;
        EXPECT_EQ(ListRow(shown, 1), "Alpha") << c.what;
        EXPECT_EQ(shown.Attr(ListLeft, ListTop), 0x2F) << c.what;   // the list has the focus
        EXPECT_EQ(shown.Text(19, 18, 25), "   OK   ") << c.what;
        EXPECT_EQ(shown.Text(19, 57, 64), " Cancel ") << c.what;
    }
}

TEST_F(DialogPickListTest, ThePickListDialogReportsWhatCouldNotBeBuilt) {
    FarItems items(Phonetic);
    PickListDialog noItems;
    EXPECT_EQ(noItems.BuildList(DeleteLayout, NilFar(), 26, 3), KitStatus::BadList);
    noItems.Close();

    HostSetVideoMode(3, 40, 25);
    KitDetectVideo();
    PickListDialog narrow;
    ASSERT_EQ(narrow.BuildList(DeleteLayout, items.block, 26, 3), KitStatus::Ok);
    EXPECT_EQ(narrow.BuildDialog(ProgramDialogColours.window, ProgramDialogColours.dialog), KitStatus::OffScreen);
    EXPECT_EQ(narrow.Run(), Command::Error);
    narrow.Close();
}
}  // namespace
