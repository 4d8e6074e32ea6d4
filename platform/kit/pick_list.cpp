// Pick lists: drawing a window onto the items, moving the current item, and the choice.
#include "platform/kit/pick_list.h"
#include "platform/kit/dialog.h"
#include "platform/kit/entry_field.h"
#include "platform/kit/keys.h"
#include "platform/kit/kit_status.h"

namespace {
constexpr uint8_t UpKey = 0x48, DownKey = 0x50, PageUpKey = 0x49, PageDownKey = 0x51, HomeKey = 0x47, EndKey = 0x4F;
constexpr uint8_t UpArrow = 0x1E, DownArrow = 0x1F, Track = 0xB0, Thumb = 0xFE;
}  // namespace

int PickList::Build(int column, int row, int width, int height, FarPtr items, int itemBytes, int count) {
    Place(column, row, width + 1, height);
    items_ = items;
    itemBytes_ = itemBytes;
    count_ = count;
    current_ = count > 0 ? 1 : 0;
    top_ = 1;
    field_ = nullptr;
    if (width < 1 || height < 1 || count < 0) return KitStatus::BadList;
    if (count > 0 && (IsNil(items) || itemBytes < 2)) return KitStatus::BadList;
    return KitStatus::Ok;
}

ListItemText PickList::Item(int index) const {
    ListItemText item = {};
    if (index < 1 || index > count_) return item;
    uint16_t bytes = uint16_t(itemBytes_ < int(sizeof item) ? itemBytes_ : int(sizeof item));
    FarCopyIn(&item, FarAdvance(items_, uint32_t(index - 1) * uint32_t(itemBytes_)), bytes);
    // A damaged length byte must not reach past the item's own bytes.
    if (item.length > bytes - 1) item.length = uint8_t(bytes - 1);
    return item;
}

int PickList::ThumbRow() const { return 1 + (current_ - 1) * (Height() - 3) / (count_ - 1); }

void PickList::Draw() const {
    ScreenRect area = ScreenArea();
    const Dialog& owner = *Owner();
    uint8_t plain = owner.WindowAttribute(WindowColour::ListItem);
    uint8_t current = owner.WindowAttribute(Focused() ? WindowColour::ListFocusedCurrent : WindowColour::ListCurrent);
    for (int row = 0; row < Height(); ++row) {
        int index = top_ + row;
        ListItemText item = Item(index);
        uint8_t attribute = index == current_ ? current : plain;
        for (int i = 0; i < ItemWidth(); ++i)
            PutCell(area.left + i, area.top + row, i < item.Length() ? uint8_t(item[i]) : ' ', attribute);
        uint8_t bar = ' ';
        if (HasScrollBar()) bar = row == 0 ? UpArrow : row == Height() - 1 ? DownArrow : row == ThumbRow() ? Thumb : Track;
        PutCell(area.right, area.top + row, bar,
                HasScrollBar() ? owner.WindowAttribute(WindowColour::ScrollBar) : owner.WindowAttribute(WindowColour::Text));
    }
}

void PickList::SetCurrent(int index) {
    if (count_ == 0) return;
    if (index < 1) index = 1;
    if (index > count_) index = count_;
    current_ = index;
    if (current_ < top_) top_ = current_;
    if (current_ >= top_ + Height()) top_ = current_ - Height() + 1;
}

void PickList::MoveTo(int index) {
    SetCurrent(index);
    if (count_ != 0) Draw();
}

void PickList::Choose() {
    if (field_ == nullptr || current_ == 0) return;
    ListItemText item = Item(current_);
    field_->Replace(item.text, item.Length());
}

Command PickList::HandleEvent(Event& event) {
    if (event.kind == EventKind::MouseDown) {
        if (!ScreenArea().Contains(event.column, event.row)) return Command::None;
        HandleClick(event.column, event.row);
    } else if (event.kind != EventKind::Key || !Focused() || !HandleKey(event.keyWord)) {
        return Command::None;
    }
    event.kind = EventKind::None;
    return Command::None;
}

bool PickList::HandleKey(uint16_t keyWord) {
    char c = KeyCharacter(keyWord);
    if (c == EnterCharacter) {
        if (field_ == nullptr) return false;
        Choose();
        return true;
    }
    if (uint8_t(c) > ' ') {
        JumpToLetter(c);
        return true;
    }
    if (c != 0) return false;
    switch (KeyScanCode(keyWord)) {
    case UpKey: MoveTo(current_ - 1); break;
    case DownKey: MoveTo(current_ + 1); break;
    case PageUpKey: MoveTo(current_ - Height()); break;
    case PageDownKey: MoveTo(current_ + Height()); break;
    case HomeKey: MoveTo(1); break;
    case EndKey: MoveTo(count_); break;
    default: return false;
    }
    return true;
}

void PickList::HandleClick(int column, int row) {
    ScreenRect area = ScreenArea();
    int offset = row - area.top;
    if (column < area.right) {
        if (top_ + offset > count_) return;
        MoveTo(top_ + offset);
        Choose();
    } else if (HasScrollBar()) {
        if (offset == 0) MoveTo(current_ - 1);
        else if (offset == Height() - 1) MoveTo(current_ + 1);
        else if (offset < ThumbRow()) MoveTo(current_ - Height());
        else if (offset > ThumbRow()) MoveTo(current_ + Height());
    }
}

void PickList::JumpToLetter(char letter) {
    for (int step = 1; step <= count_; ++step) {
        int index = (current_ - 1 + step) % count_ + 1;
        ListItemText item = Item(index);
        int first = 0;
        while (first < item.Length() && uint8_t(item[first]) <= ' ') ++first;
        if (first < item.Length() && UpperLetter(item[first]) == UpperLetter(letter)) {
            MoveTo(index);
            return;
        }
    }
}
