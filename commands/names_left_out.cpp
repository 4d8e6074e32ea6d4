// The message of a client list that left names out.
#include "commands/names_left_out.h"
#include "boxes/message_box.h"

void ShowNamesLeftOut(const ClientNameList& list) {
    if (list.leftOut <= 0) return;
    String255 message;
    message.Assign("Not enough memory to list every client: ");
    message.AppendDecimal(list.leftOut);
    message.Append(list.leftOut == 1 ? " name left out" : " names left out");
    ShowMessage(message);
}
