#pragma once
// What kind of database a data source names, and how it may be shown to people.
//
// A data source is either a database file's path or a PostgreSQL connection URI
// ("postgresql://user@host:5432/team" or "postgres://..."); the scheme decides, without regard to
// case. A URI may carry a password ("postgresql://user:secret@host/team" or "?password=secret");
// it must never reach a log entry, a message or a window title, so every text that names a data
// source goes through MaskedDataSource first.
#include <string>
#include <string_view>

namespace velmora::db {

bool IsServerDataSource(std::string_view dataSource);

// The data source with any password replaced by "****"; a file path is returned as it is.
std::string MaskedDataSource(std::string_view dataSource);

// text with every appearance of the data source's password (as written, and percent-decoded)
// replaced by "****": for messages of other libraries that may quote a part of the address.
std::string WithoutPassword(std::string text, std::string_view dataSource);

} // namespace velmora::db
