// Client identity: two names denote the same client when their client keys are equal.
#pragma once
#include "records/data_records.h"

// The name in capitals: a-z become A-Z, the characters 80h..A5h go through the DOS country
// case map (or, without one, a built-in table for code page 437), all others stay as they are.
// Log records carry names in this form.
ClientName UpperCased(const ClientName& name);

// The name without its leading and trailing characters of codes 0 to 32, in capitals.
ClientName ClientKey(const ClientName& name);

bool SameClient(const ClientName& a, const ClientName& b);
