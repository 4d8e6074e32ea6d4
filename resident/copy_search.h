// Finding this program's resident copy, through the registry or its multiplex number.
#pragma once
#include "resident/module_record.h"

// The record of the copy registered under the name, found through the registry or, when the
// registry does not lead to it, through the copy's answer on its multiplex number (its kernel
// lies in the signature's segment). Nil when neither finds it.
FarPtr FindResidentCopy(const ModuleName& name);
inline bool ResidentCopyInstalled(const ModuleName& name) { return !IsNil(FindResidentCopy(name)); }
