// The dialog around a single pick list.
#include "platform/kit/pick_list_dialog.h"
#include "platform/kit/kit_status.h"

int PickListDialog::BuildList(const PickListDialogLayout& layout, FarPtr items, int itemBytes, int count) {
    layout_ = &layout;
    return list_.Build(layout.listColumn, layout.listRow, layout.listWidth, layout.listHeight, items, itemBytes, count);
}

int PickListDialog::BuildDialog(const WindowColourTable& windowColours, const DialogColourTable& dialogColours) {
    const PickListDialogLayout& layout = *layout_;
    int status = dialog_.Build(layout.interior, windowColours, dialogColours);
    int headingLength = 0;
    while (layout.heading[headingLength] != 0) ++headingLength;
    heading_.Set(layout.heading, headingLength, (layout.interior.Width() - headingLength) / 2 + 1, 1);
    label_.Set(layout.label, layout.labelColumn, layout.labelRow, list_);
    ok_.Set(layout.okCaption, layout.okColumn, layout.buttonRow, layout.buttonWidth, Command::Ok, true);
    cancel_.Set(layout.cancelCaption, layout.cancelColumn, layout.buttonRow, layout.buttonWidth, Command::Quit, false);
    View* views[] = {&heading_, &list_, &label_, &ok_, &cancel_};
    for (View* view : views)
        if (status == KitStatus::Ok) status = dialog_.Add(*view);
    return status;
}

Command PickListDialog::Run() {
    dialog_.Draw();
    for (;;) {
        Command command = dialog_.Run();
        if (command == Command::Ok || command == Command::Quit || command == Command::Error) return command;
    }
}

void PickListDialog::Close() {
    dialog_.Erase();
    dialog_.Dispose();
}
