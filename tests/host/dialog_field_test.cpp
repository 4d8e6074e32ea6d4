// Entry fields and labels in a dialog: editing free text and pictures, reading back only what
// the user changed, refusals that keep the focus, Tab order, accelerators, clicks and the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "platform/host/host_control.h"
#include "platform/kit/dialog.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/kit_mouse.h"
#include "platform/kit/kit_start.h"
#include "platform/kit/label.h"
#include "platform/kit/push_button.h"
#include "boxes/date_fields.h"
#include "records/date_time.h"
#include "screen_test_support.h"
#include "boxes/dialog_colours.h"
#include "boxes/message_box.h"

namespace {
// Interior columns 9-70, rows 4-20: interior column c is screen column 8 + c, row r is 3 + r.
constexpr int NameColumn = 10, TimeColumn = 28, DateColumn = 43, FieldRow = 6;
constexpr int OkColumn = 10, CancelColumn = 48, ButtonRow = 19;

// A name of at most 10 characters in a 12-column field, a time and a date, their labels,
// and OK and Cancel.
struct Form {
    PString<10> name = {};
    ClockTime time = 12 * 3600;
    DayNumber date;
    Dialog dialog;
    Label nameLabel, timeLabel, dateLabel;
    EntryField nameField, timeField, dateField;
    PushButton ok, cancel;

    explicit Form(DayNumber startDate = DateToDayNumber(22, 12, 2026), FieldBounds dateBounds = {0, 0}) : date(startDate) {
        name.Assign("Acme");
        EXPECT_EQ(dialog.Build(ScreenRect{9, 4, 70, 20}, ProgramDialogColours.window, ProgramDialogColours.dialog), 0);
        dialog.SetMouseSupport(true);
        dialog.SetMessageHandler([](const char* text) { ShowMessage(text); });
        nameField.SetTextEntry(2, 3, 12, name);
        nameLabel.Set("&Name", 2, 2, nameField);
        SetTimeField(timeField, 20, 3, time);
        timeLabel.Set("&Time", 20, 2, timeField);
        dateField.Set(35, 3, 8, 8, DatePicture, &date, ConvertDateField, ValidateDateField, dateBounds);
        dateLabel.Set("&Date", 35, 2, dateField);
        ok.Set("O&K", 2, 16, 8, Command::Ok, true);
        cancel.Set("Cancel", 40, 16, 8, Command::Quit, false);
        for (View* view : std::vector<View*>{&nameLabel, &nameField, &timeLabel, &timeField, &dateLabel, &dateField, &ok, &cancel})
            EXPECT_EQ(dialog.Add(*view), 0);
    }

    Command Run(UserScript& script) { return RunScripted(dialog, script); }

    std::string Name() const { return std::string(name.text, size_t(name.Length())); }
};

class DialogFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
    }
};

TEST_F(DialogFieldTest, FreeTextIsInsertedAndEditedWithTheUsualKeys) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string typed;   // after the keys
        std::string name;
    };
    const Case cases[] = {
        {"the marked text is replaced by typing", {}, "Zeta", "Zeta"},
        {"a cursor key keeps the text", {keys::Left}, "x", "Acmxe"},
        {"Home, then typing inserts", {keys::Home}, "My ", "My Acme"},
        {"Ins types over", {keys::Home, keys::Insert}, "Xy", "Xyme"},
        {"Ins twice inserts again", {keys::Home, keys::Insert, keys::Insert}, "X", "XAcme"},
        {"Backspace on the marked text clears it", {keys::Backspace}, "B", "B"},
        {"Del on the marked text clears it", {keys::Delete}, "", ""},
        {"Backspace takes the character before the cursor", {keys::Left, keys::Backspace}, "", "Ace"},
        {"Del takes the character under the cursor", {keys::Home, keys::Delete}, "", "cme"},
        {"Backspace at the start does nothing", {keys::Home, keys::Backspace}, "", "Acme"},
        {"Right at the end stays there", {keys::End, keys::Right}, "!", "Acme!"},
        {"no more than the capacity", {}, "ABCDEFGHIJKL", "ABCDEFGHIJ"},
        {"a full field takes nothing more when typing over at its end", {keys::End, keys::Insert}, "123456789", "Acme123456"},
        {"leading blanks are kept", {keys::Home}, "  ", "  Acme"},
        {"national characters are typed like others", {keys::End}, "\x81\xA4", "Acme\x81\xA4"},
    };
    for (const Case& c : cases) {
        Form form;
        UserScript script;
        for (uint16_t key : c.keys) script.Key(key);
        script.Type(c.typed).Key(keys::Enter);
        EXPECT_EQ(form.Run(script), Command::Ok) << c.what;
        EXPECT_EQ(form.Name(), c.name) << c.what;
        for (int i = form.name.Length(); i < 10; ++i) EXPECT_EQ(form.name.text[i], 0) << c.what;
    }
}

TEST_F(DialogFieldTest, PictureFieldsTakeDigitsIntoTheirPlaces) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string typed;
        ClockTime time;
    };
    const Case cases[] = {
        {"typing replaces the marked time", {}, "093015", 9 * 3600 + 30 * 60 + 15},
        {"letters are refused", {}, "1a2b3:456", 12 * 3600 + 34 * 60 + 56},
        {"Right steps over the colon", {keys::Right, keys::Right}, "4", 12 * 3600 + 40 * 60},
        {"Backspace blanks the places before the cursor",
         {keys::End, keys::Backspace, keys::Backspace, keys::Backspace}, "530", 12 * 3600 + 5 * 60 + 30},
        {"Del blanks the place under the cursor", {keys::Home, keys::Delete}, "", 2 * 3600},
        {"a full picture takes no more digits", {}, "2359591", 23 * 3600 + 59 * 60 + 59},
        {"End then Left reaches the last place", {keys::End, keys::Left}, "7", 12 * 3600 + 7},
    };
    for (const Case& c : cases) {
        Form form;
        UserScript script;
        script.Key(keys::AltT);
        for (uint16_t key : c.keys) script.Key(key);
        script.Type(c.typed).Key(keys::Enter);
        EXPECT_EQ(form.Run(script), Command::Ok) << c.what;
        EXPECT_EQ(form.time, c.time) << c.what;
        EXPECT_TRUE(script.Messages().empty()) << c.what;
    }
}

TEST_F(DialogFieldTest, OnlyAChangedTextIsReadBack) {
    // 1 January 1900 shows as 01/01/00; read back, a two-digit 00 means 2000.
    const DayNumber day1900 = DateToDayNumber(1, 1, 1900);
    {
        Form form(day1900);
        UserScript script;
        script.Keys({keys::AltD, keys::Tab, keys::Enter});
        EXPECT_EQ(form.Run(script), Command::Ok);
        EXPECT_EQ(form.date, day1900);
    }
    {
        Form form(day1900);
        UserScript script;
        script.Key(keys::AltD).Type("010100").Key(keys::Enter);
        EXPECT_EQ(form.Run(script), Command::Ok);
        EXPECT_EQ(form.date, DateToDayNumber(1, 1, 2000));
    }
    // Escape keeps every value, whatever was typed.
    Form form;
    UserScript script;
    script.Type("Zeta").Key(keys::Tab).Type("010203").Key(keys::Escape);
    EXPECT_EQ(form.Run(script), Command::Quit);
    EXPECT_EQ(form.Name(), "Acme");
    EXPECT_EQ(form.time, 12 * 3600);
}

TEST_F(DialogFieldTest, AnInvalidTextKeepsTheUserInTheField) {
    struct Case {
        const char* what;
        uint16_t leave;   // the key that tries to leave the time field
        std::vector<std::string> messages;
        Command command;
    };
    const Case cases[] = {
        {"Tab", keys::Tab, {"Invalid time"}, Command::Ok},
        {"Shift+Tab", keys::ShiftTab, {"Invalid time"}, Command::Ok},
        {"an accelerator", keys::AltN, {"Invalid time"}, Command::Ok},
        {"Enter for OK", keys::Enter, {"Invalid time"}, Command::Ok},
        {"Alt+K for OK", keys::AltK, {"Invalid time"}, Command::Ok},
        {"Escape gives up without a word", keys::Escape, {}, Command::Quit},
    };
    for (const Case& c : cases) {
        Form form;
        UserScript script;
        // 25 hours; the user then finds the field still his and types the right hour.
        script.Key(keys::AltT).Type("250000").Key(c.leave).Key(keys::Home).Type("1").Key(keys::Enter);
        Command command = form.Run(script);
        EXPECT_EQ(command, c.command) << c.what;
        EXPECT_EQ(script.Messages(), c.messages) << c.what;
        if (c.command == Command::Ok) EXPECT_EQ(form.time, 15 * 3600) << c.what;
        else EXPECT_EQ(form.time, 12 * 3600) << c.what;
    }
    // A blank seconds place is no time either; the dialog's OK says so.
    Form form;
    UserScript script;
    script.Key(keys::AltT).Type("0930").Key(keys::Enter).Type("00").Key(keys::Enter);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Invalid time"});
    EXPECT_EQ(form.time, 9 * 3600 + 30 * 60);
}

TEST_F(DialogFieldTest, OkMovesTheFocusToAFieldThatIsNotValidEvenUntouched) {
    // A date of -1 shows as a blank field; OK refuses it and puts the user there.
    Form form(-1);
    UserScript script;
    script.Key(keys::Enter).Type("122226").Key(keys::Enter);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Invalid date"});
    EXPECT_EQ(form.date, DateToDayNumber(22, 12, 2026));
    EXPECT_EQ(form.Name(), "Acme");
}

TEST_F(DialogFieldTest, TheDateValidatorJudgesTextsAndBounds) {
    const DayNumber from1900 = DateToDayNumber(1, 1, 1900), to1999 = DateToDayNumber(31, 12, 1999);
    struct Case {
        const char* text;
        FieldBounds bounds;
        bool valid;
        uint16_t code;          // looked at only where a message is given
        const char* message;
    };
    const Case cases[] = {
        {"12/22/26", {0, 0}, true, 0, nullptr},
        {"02/29/24", {0, 0}, true, 0, nullptr},
        {"02/29/25", {0, 0}, false, InvalidValueCode, "Invalid date"},
        {"  /  /  ", {0, 0}, false, InvalidValueCode, "Invalid date"},
        {"13/01/26", {from1900, to1999}, false, InvalidValueCode, "Invalid date"},
        {"06/15/50", {from1900, to1999}, true, 0, nullptr},
        {"06/15/26", {from1900, to1999}, false, OutOfRangeCode, "Value not in valid range"},
        // An upper bound of 0 means no range: outside the bounds and still valid.
        {"06/15/26", {from1900, 0}, true, OutOfRangeCode, "Value not in valid range"},
    };
    for (const Case& c : cases) {
        DayNumber date = 0;
        EntryField field;
        field.Set(1, 1, 8, 8, DatePicture, &date, ConvertDateField, ValidateDateField, c.bounds);
        field.SetText(c.text, 8);
        FieldCheck check = ValidateDateField(field);
        EXPECT_EQ(check.valid, c.valid) << c.text;
        if (c.message != nullptr) {
            EXPECT_EQ(check.errorCode, c.code) << c.text;
            EXPECT_STREQ(check.message, c.message) << c.text;
        }
    }
    // In a dialog, a refused range keeps the user in the field.
    Form form(from1900, {from1900, to1999});
    UserScript script;
    script.Key(keys::AltD).Type("061526").Key(keys::Tab).Keys({keys::End, keys::Left, keys::Left}).Type("50").Key(keys::Enter);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Value not in valid range"});
    EXPECT_EQ(form.date, DateToDayNumber(15, 6, 1950));
}

TEST_F(DialogFieldTest, ConvertersMarkAFieldEmptyForNoValue) {
    ClockTime time = -1;
    EntryField field;
    SetTimeField(field, 1, 1, time);
    EXPECT_TRUE(field.IsEmpty());
    EXPECT_EQ(std::string(field.Text().text, 8), "  :  :  ");
    field.SetText("10:60:00", 8);
    ConvertTimeField(field, FieldDirection::TextToValue);
    EXPECT_EQ(time, 11 * 3600);
    EXPECT_FALSE(field.IsEmpty());
    EXPECT_TRUE(ValidateTimeField(field).valid);
    field.SetText("24:00:00", 8);
    EXPECT_FALSE(ValidateTimeField(field).valid);
    EXPECT_STREQ(ValidateTimeField(field).message, "Invalid time");
}

// 23:59:60 would read as 00:00:00 of the same date, a day early: the field refuses it.
TEST_F(DialogFieldTest, ATimeThatCarriesPastMidnightIsInvalid) {
    for (const char* text : {"23:59:60", "23:60:00"}) {
        ClockTime time = 5;
        EntryField field;
        SetTimeField(field, 1, 1, time);
        field.SetText(text, 8);
        FieldCheck check = ValidateTimeField(field);
        EXPECT_FALSE(check.valid) << text;
        EXPECT_EQ(check.errorCode, InvalidValueCode) << text;
        EXPECT_STREQ(check.message, "Invalid time") << text;
        ConvertTimeField(field, FieldDirection::TextToValue);
        EXPECT_EQ(time, -1) << text;
    }
}

// Which view has the focus, seen on the screen: a focused field is white on cyan, or white on
// blue where its text is marked; a focused button is white on green.
std::string FocusedView(const ScreenCopy& s) {
    auto focusedField = [&s](int column) { return s.Attr(column, FieldRow) == 0x3F || s.Attr(column, FieldRow) == 0x1F; };
    if (focusedField(NameColumn)) return "name";
    if (focusedField(TimeColumn)) return "time";
    if (focusedField(DateColumn)) return "date";
    if (s.Attr(OkColumn, ButtonRow) == 0x2F) return "ok";
    if (s.Attr(CancelColumn, ButtonRow) == 0x2F) return "cancel";
    return "none";
}

TEST_F(DialogFieldTest, TabShiftTabAndAcceleratorsMoveTheFocus) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        std::string focused;
    };
    const Case cases[] = {
        {"the first field at the start", {}, "name"},
        {"Tab", {keys::Tab}, "time"},
        {"Tab twice", {keys::Tab, keys::Tab}, "date"},
        {"Tab to OK", {keys::Tab, keys::Tab, keys::Tab}, "ok"},
        {"Tab to Cancel", {keys::Tab, keys::Tab, keys::Tab, keys::Tab}, "cancel"},
        {"Tab round to the start", {keys::Tab, keys::Tab, keys::Tab, keys::Tab, keys::Tab}, "name"},
        {"Shift+Tab from the first", {keys::ShiftTab}, "cancel"},
        {"Alt+D", {keys::AltD}, "date"},
        {"Alt+T then Alt+N", {keys::AltT, keys::AltN}, "name"},
        {"a plain letter from a button", {keys::ShiftTab, 0x1474 /* t */}, "time"},
        {"a plain letter in a field is typed", {0x1474}, "name"},
    };
    for (const Case& c : cases) {
        Form form;
        ScreenCopy seen;
        UserScript script;
        for (uint16_t key : c.keys) script.Key(key);
        script.Snapshot(seen).Key(keys::Escape);
        form.Run(script);
        EXPECT_EQ(FocusedView(seen), c.focused) << c.what;
    }
    // An accelerator marks the whole text, so typing replaces it; a label's letter typed in a
    // field goes into the field, and OK's letter from a button presses OK.
    Form form;
    UserScript script;
    script.Key(keys::AltT).Type("080000").Key(keys::AltN).Type("kit").Key(keys::Tab).Key(keys::Tab).Key(keys::Tab).Type("k");
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(form.Name(), "kit");
    EXPECT_EQ(form.time, 8 * 3600);
}

TEST_F(DialogFieldTest, FieldsAndLabelsShowTheirStateInTheirColours) {
    Form form;
    ScreenCopy start, afterLeft;
    UserScript script;
    script.Snapshot(start).Key(keys::Left).Snapshot(afterLeft).Key(keys::Escape);
    form.Run(script);
    // The name "Acme" arrives marked; the rest of the field and the other fields.
    EXPECT_EQ(start.Text(FieldRow, NameColumn, NameColumn + 11), "Acme        ");
    EXPECT_EQ(start.Attr(NameColumn, FieldRow), 0x1F);
    EXPECT_EQ(start.Attr(NameColumn + 3, FieldRow), 0x1F);
    EXPECT_EQ(start.Attr(NameColumn + 4, FieldRow), 0x3F);
    EXPECT_EQ(start.Attr(NameColumn + 12, FieldRow), 0x70);   // past the field
    EXPECT_EQ(start.Text(FieldRow, TimeColumn, TimeColumn + 7), "12:00:00");
    EXPECT_EQ(start.Attr(TimeColumn, FieldRow), 0x30);
    EXPECT_EQ(start.Text(FieldRow, DateColumn, DateColumn + 7), "12/22/26");
    EXPECT_EQ(afterLeft.Attr(NameColumn, FieldRow), 0x3F);
    // Labels: the marked letter in its colour, the "&" not shown.
    EXPECT_EQ(start.Text(FieldRow - 1, NameColumn, NameColumn + 4), "Name ");
    EXPECT_EQ(start.Attr(NameColumn, FieldRow - 1), 0x7E);
    EXPECT_EQ(start.Attr(NameColumn + 1, FieldRow - 1), 0x70);
    EXPECT_EQ(start.Text(ButtonRow, OkColumn, OkColumn + 7), "   OK   ");
    EXPECT_EQ(start.Attr(OkColumn + 4, ButtonRow), 0x2E);
}

TEST_F(DialogFieldTest, TheCursorStandsInTheFocusedFieldOnly) {
    SetCursorPosition(3, 22);
    SetCursorShape(2, 9);
    Form form;
    std::vector<CursorState> seen;
    auto look = [&seen] { seen.push_back(GetCursor()); };
    UserScript script;
    script.Then(look).Key(keys::Home).Then(look).Key(keys::Insert).Then(look).Key(keys::Tab).Then(look);
    script.Key(keys::End).Then(look).Keys({keys::Tab, keys::Tab}).Then(look).Key(keys::Escape);
    form.Run(script);
    ASSERT_EQ(seen.size(), 6u);
    // After "Acme", at the start, in the overwrite block shape, in the time field's first place,
    // after its last place (the cursor stays on the field), on the OK button (hidden).
    EXPECT_EQ(seen[0].column, NameColumn + 4 - 1);
    EXPECT_EQ(seen[0].row, FieldRow - 1);
    EXPECT_EQ(seen[0].startLine, 6);
    EXPECT_EQ(seen[1].column, NameColumn - 1);
    EXPECT_EQ(seen[2].startLine, 0);
    EXPECT_EQ(seen[2].endLine, 7);
    EXPECT_EQ(seen[3].column, TimeColumn - 1);
    EXPECT_EQ(seen[3].startLine, 6);
    EXPECT_EQ(seen[4].column, TimeColumn + 7 - 1);
    EXPECT_EQ(seen[5].startLine, 0x20);
    // The cursor of before the dialog comes back.
    CursorState after = GetCursor();
    EXPECT_EQ(after.column, 3);
    EXPECT_EQ(after.row, 22);
    EXPECT_EQ(after.startLine, 2);
    EXPECT_EQ(after.endLine, 9);
}

TEST_F(DialogFieldTest, ClicksPlaceTheCursorAndMoveTheFocus) {
    struct Case {
        const char* what;
        int column, row;
        uint16_t buttons;
        std::string typed;
        Command command;   // after the typing and Enter
        std::string name;
        ClockTime time;
    };
    const ClockTime noon = 12 * 3600;
    const Case cases[] = {
        {"into the name", NameColumn + 2, FieldRow, 1, "x", Command::Ok, "Acxme", noon},
        {"past the name's end", NameColumn + 10, FieldRow, 1, "!", Command::Ok, "Acme!", noon},
        {"into the time's minutes", TimeColumn + 3, FieldRow, 1, "3", Command::Ok, "Acme", noon + 30 * 60},
        {"on the colon: the next place", TimeColumn + 2, FieldRow, 1, "4", Command::Ok, "Acme", noon + 40 * 60},
        {"on the time's label", TimeColumn, FieldRow - 1, 1, "010000", Command::Ok, "Acme", 3600},
        {"on OK", OkColumn + 1, ButtonRow, 1, "", Command::Ok, "Acme", noon},
        {"on Cancel", CancelColumn + 7, ButtonRow, 1, "", Command::Quit, "Acme", noon},
        {"beside the fields", 60, 12, 1, "z", Command::Ok, "z", noon},
        {"the right button anywhere", TimeColumn, FieldRow, 2, "", Command::Quit, "Acme", noon},
    };
    for (const Case& c : cases) {
        HostReset();
        KitStartUp();
        HostSetMousePresent(true);
        KitDetectMouse();
        Form form;
        UserScript script;
        script.Click(c.column, c.row, c.buttons).Type(c.typed);
        if (c.command == Command::Ok) script.Key(keys::Enter);
        Command command = Command::None;
        EXPECT_NO_THROW(command = form.Run(script)) << c.what;
        EXPECT_EQ(command, c.command) << c.what;
        EXPECT_EQ(form.Name(), c.name) << c.what;
        EXPECT_EQ(form.time, c.time) << c.what;
    }
    // A click elsewhere from an invalid field is refused like a key.
    HostReset();
    KitStartUp();
    HostSetMousePresent(true);
    KitDetectMouse();
    Form form;
    UserScript script;
    script.Key(keys::AltT).Type("99").Click(OkColumn, ButtonRow).Key(keys::Home).Type("090000").Click(OkColumn, ButtonRow);
    EXPECT_EQ(form.Run(script), Command::Ok);
    EXPECT_EQ(script.Messages(), std::vector<std::string>{"Invalid time"});
    EXPECT_EQ(form.time, 9 * 3600);
}

TEST_F(DialogFieldTest, WithoutMouseSupportClicksAreNotSeen) {
    Form form;
    form.dialog.SetMouseSupport(false);
    UserScript script;
    script.Click(CancelColumn, ButtonRow).Click(TimeColumn, FieldRow, 2).Key(keys::Enter);
    EXPECT_EQ(form.Run(script), Command::Ok);
}
}  // namespace
