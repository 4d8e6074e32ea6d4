// Pick lists: a column of items kept in far memory, one of them current, that scrolls to keep
// the current item in sight. A list embedded in a dialog may be linked to an entry field: then
// choosing an item (Enter, or a left click on it) copies it into the field.
//
// Keys while the list has the focus: Up, Down, PgUp, PgDn, Home and End move the current item;
// a character moves to the next item whose first character other than a blank is the same
// letter in either case, so typing in the list never presses a button. Enter chooses the
// current item when the list is linked to a field and is otherwise left to the dialog (its
// default button). With more items than rows a scroll bar stands in the column right of the
// items: its arrows move by one item, the track above or below the thumb by one page.
#pragma once
#include <cstdint>
#include "platform/far_pointer.h"
#include "platform/kit/view.h"
#include "platform/pstring.h"

class EntryField;

// The longest item a list shows or copies; longer items are cut.
constexpr int MaxListItemLength = 80;
using ListItemText = PString<MaxListItemLength>;

class PickList : public View {
public:
    // height rows of items width characters wide at interior column and row, and the scroll
    // bar's column to their right (the view is width + 1 columns wide). The items: count
    // entries of itemBytes bytes each from items on, each a length byte and its characters (a
    // PString as stored). The list starts on item 1. Returns a KitStatus. The items stay where
    // they are and must outlive the list.
    int Build(int column, int row, int width, int height, FarPtr items, int itemBytes, int count);
    void LinkField(EntryField& field) { field_ = &field; }

    int Count() const { return count_; }
    int Current() const { return current_; }   // from 1; 0 when the list is empty
    // Makes the item current (the nearest one outside 1 to Count) and scrolls it into sight,
    // without drawing: for a list built again where the user left it.
    void SetCurrent(int index);
    ListItemText Item(int index) const;        // empty outside 1 to Count

    void Draw() const override;
    Command HandleEvent(Event& event) override;
    bool TakesFocus() const override { return true; }

private:
    int ItemWidth() const { return Width() - 1; }
    bool HasScrollBar() const { return count_ > Height() && Height() >= 3; }
    int ThumbRow() const;
    void MoveTo(int index);
    void Choose();
    bool HandleKey(uint16_t keyWord);
    void HandleClick(int column, int row);
    void JumpToLetter(char letter);

    FarPtr items_ = {};
    int itemBytes_ = 0;
    int count_ = 0;
    int current_ = 0;
    int top_ = 0;   // the item on the first row
    EntryField* field_ = nullptr;
};
