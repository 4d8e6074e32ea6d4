// Telling the user that a command's client list could not hold every name.
#pragma once
#include "records/client_names.h"

// When names were left out, says how many in a message box; the command's dialog calls it as
// it opens, since a client missing from the list cannot be picked there.
void ShowNamesLeftOut(const ClientNameList& list);
