// D(elete): the user picks a client and every record of it is removed.
#pragma once

// Shows the Delete dialog and, on OK, deletes the highlighted client.
void DeleteClient();
