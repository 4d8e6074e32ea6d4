// M(odify): a client's periods listed newest first, to change, delete, add or put right; and
// Undo of the last change by Modify or Delete.
#pragma once

void ModifyClientTime();
