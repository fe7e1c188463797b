// SPDX-License-Identifier: GPL-3.0-or-later
// libpq, the PostgreSQL client library, loaded the first time a class's
// server is asked for rather than when the game starts: a computer without
// a class never maps it, nor the Kerberos, LDAP and TLS libraries it brings
// along (some milliseconds of every start of the game and the driver).
// Each call is libpq's own of the same name; without libpq on the computer
// a connection is never made and says so, and the game keeps its progress
// on the computer as it does whenever the server cannot be reached.
#pragma once

#include <libpq-fe.h>

#include <string>

namespace progress::pq {

// Empty when libpq is loaded; else why it could not be.
const std::string& missing();

PQconninfoOption* conninfo_parse(const char* conninfo, char** error);
void conninfo_free(PQconninfoOption* options);
void freemem(void* p);
PGconn* connectdb_params(const char* const* keywords, const char* const* values, int expand_dbname);
ConnStatusType status(const PGconn* conn);
// libpq's message, or why libpq is missing.
const char* error_message(const PGconn* conn);
void finish(PGconn* conn);
PGresult* exec(PGconn* conn, const char* sql);
PGresult* exec_params(PGconn* conn, const char* sql, int count, const Oid* types, const char* const* values,
                      const int* lengths, const int* formats, int result_format);
ExecStatusType result_status(const PGresult* r);
char* result_error_field(const PGresult* r, int field);
int ntuples(const PGresult* r);
char* getvalue(const PGresult* r, int row, int column);
void clear(PGresult* r);

}  // namespace progress::pq
