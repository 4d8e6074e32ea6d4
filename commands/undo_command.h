// Undo, from Modify's first step: the confirmation that names the last change and when it was
// made, and what the user is told afterwards.
#pragma once

// "Nothing to undo" when no change is on record, "Nothing to undo: the files have changed
// since" when Client.tbp or Client.tbd is no longer as the change left it; otherwise asks
// "Undo the deletion of Beta Ltd made at 15:40 12/23/26?" (or "Undo the change of ...") and on
// Enter takes the change back. A failure says "Nothing undone: can't rename Client.tbp,
// error: 5", or "Undo stopped: files are put right at the next pop-up".
void UndoWithMessages();
