// A dialog that asks for one item of a list: a heading, the list under its label, and the OK
// and Cancel buttons. Enter in the list and OK give Ok; Escape, Cancel, the right mouse button
// give Quit.
#pragma once
#include "platform/kit/dialog.h"
#include "platform/kit/label.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/push_button.h"
#include "platform/kit/static_text.h"

// Places counted from 1 inside the interior. The texts must outlive the dialog.
struct PickListDialogLayout {
    ScreenRect interior;
    const char* heading;   // centred on row 1
    const char* label;     // the list's caption, with its accelerator marked by "&"
    int labelColumn, labelRow;
    int listColumn, listRow, listWidth, listHeight;
    const char* okCaption;
    int okColumn;
    const char* cancelCaption;
    int cancelColumn;
    int buttonRow, buttonWidth;
};

class PickListDialog {
public:
    // First the list: a KitStatus of the pick list (see PickList::Build for the items).
    int BuildList(const PickListDialogLayout& layout, FarPtr items, int itemBytes, int count);
    // Then the dialog around it: a KitStatus of the dialog. Either failure still needs Close.
    int BuildDialog(const WindowColourTable& windowColours, const DialogColourTable& dialogColours);
    // The mouse and message settings go here before Run.
    Dialog& Box() { return dialog_; }

    // Draws the dialog (the first time) and processes it until Ok, Quit or Error.
    Command Run();
    int Current() const { return list_.Current(); }   // the highlighted item, 0 for none
    void Close();                                     // erases and disposes of the dialog

private:
    const PickListDialogLayout* layout_ = nullptr;
    Dialog dialog_;
    StaticText heading_;
    Label label_;
    PickList list_;
    PushButton ok_, cancel_;
};
