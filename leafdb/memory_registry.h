// Memory database names: ":" followed by eight upper-case hexadecimal digits naming a
// TMemoryStream of this process.
//
// The digits are an identity handed out by a process-wide registry, never an address: a
// name can only resolve to a stream that registered it and still exists (a stream leaves the
// registry when it is destroyed). The caller owns the stream and keeps it alive as long as
// any database uses the name.
//
// Threading: the registry is guarded by its own mutex.
#pragma once

#include "leafdb/file_object.h"

#include <string>
#include <string_view>

namespace folivo::leafdb {

// The stream's name, registering it on first use; the same stream keeps its name.
std::string MemoryDatabaseName(TMemoryStream& stream);
// True when name has the form ":" followed by one to eight hexadecimal digits.
bool IsMemoryDatabaseName(std::string_view name);
// The stream of a name. Throws "Invalid database name '%s'" when the name has not the form
// above, and "Cannot open file %s" when no living stream has that name.
TMemoryStream& ResolveMemoryDatabase(std::string_view name);
// Called by the stream's destructor.
void ForgetMemoryStream(const TMemoryStream& stream);

} // namespace folivo::leafdb
