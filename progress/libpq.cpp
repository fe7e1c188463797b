// SPDX-License-Identifier: GPL-3.0-or-later
#include "progress/libpq.h"

#include <dlfcn.h>

namespace progress::pq {

namespace {

// Opens libpq at the first call and forwards the game's calls to it through one table of function
// pointers. lib() fills the table once and it is constant from then on, so the wrappers read it
// without a lock. Either all the pointers are set or none is, and missing() gives the reason for
// none. Without the library each wrapper gives the answer of a failure (no connection, a bad
// status, a fatal result, no rows), so callers follow their usual error path.
struct Libpq {
  // Has to stay the first member: lib() builds the table for an incomplete library from this text
  // alone.
  std::string missing;
  // decltype only takes the function's type from libpq's header; nothing here refers to the
  // symbol, so the program does not need libpq at link time.
  decltype(&::PQconninfoParse) conninfo_parse = nullptr;
  decltype(&::PQconninfoFree) conninfo_free = nullptr;
  decltype(&::PQfreemem) freemem = nullptr;
  decltype(&::PQconnectdbParams) connectdb_params = nullptr;
  decltype(&::PQstatus) status = nullptr;
  decltype(&::PQerrorMessage) error_message = nullptr;
  decltype(&::PQfinish) finish = nullptr;
  decltype(&::PQexec) exec = nullptr;
  decltype(&::PQexecParams) exec_params = nullptr;
  decltype(&::PQresultStatus) result_status = nullptr;
  decltype(&::PQresultErrorField) result_error_field = nullptr;
  decltype(&::PQntuples) ntuples = nullptr;
  decltype(&::PQgetvalue) getvalue = nullptr;
  decltype(&::PQclear) clear = nullptr;
};

// Once, on the first call from any thread; never unloaded.
const Libpq& lib() {
  // The language runs this initializer once even when several threads arrive together; the others
  // wait for it.
  static const Libpq loaded = [] {
    Libpq l;
    void* handle = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror() describes the latest failure and may return null, so it is read at once and
      // checked.
      const char* why = ::dlerror();
      l.missing = std::string("libpq is not installed (") + (why ? why : "libpq.so.5") + ")";
      return l;
    }
    bool all = true;
    // Casts the symbol to the type of the pointer it fills, and remembers if even one was not
    // found.
    auto take = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(handle, name));
      all = all && fn;
    };
    take(l.conninfo_parse, "PQconninfoParse");
    take(l.conninfo_free, "PQconninfoFree");
    take(l.freemem, "PQfreemem");
    take(l.connectdb_params, "PQconnectdbParams");
    take(l.status, "PQstatus");
    take(l.error_message, "PQerrorMessage");
    take(l.finish, "PQfinish");
    take(l.exec, "PQexec");
    take(l.exec_params, "PQexecParams");
    take(l.result_status, "PQresultStatus");
    take(l.result_error_field, "PQresultErrorField");
    take(l.ntuples, "PQntuples");
    take(l.getvalue, "PQgetvalue");
    take(l.clear, "PQclear");
    // Starts again from an empty table, so no wrapper works with half a library. The handle stays
    // open.
    if (!all) l = Libpq{"libpq.so.5 lacks a function the game needs"};
    return l;
  }();
  return loaded;
}

}  // namespace

const std::string& missing() { return lib().missing; }

PQconninfoOption* conninfo_parse(const char* conninfo, char** error) {
  // Set before the library is looked at, so the caller may pass it to freemem() in every case.
  if (error) *error = nullptr;
  return lib().conninfo_parse ? lib().conninfo_parse(conninfo, error) : nullptr;
}
void conninfo_free(PQconninfoOption* options) {
  if (lib().conninfo_free && options) lib().conninfo_free(options);
}
void freemem(void* p) {
  if (lib().freemem && p) lib().freemem(p);
}
PGconn* connectdb_params(const char* const* keywords, const char* const* values, int expand_dbname) {
  return lib().connectdb_params ? lib().connectdb_params(keywords, values, expand_dbname) : nullptr;
}
ConnStatusType status(const PGconn* conn) {
  return lib().status && conn ? lib().status(conn) : CONNECTION_BAD;
}
const char* error_message(const PGconn* conn) {
  // This must come first: when the text is empty the pointer used below is known to be set. A null
  // connection from a loaded libpq means it could not allocate one.
  if (!lib().missing.empty()) return lib().missing.c_str();
  return conn ? lib().error_message(conn) : "out of memory";
}
void finish(PGconn* conn) {
  if (lib().finish && conn) lib().finish(conn);
}
PGresult* exec(PGconn* conn, const char* sql) { return lib().exec && conn ? lib().exec(conn, sql) : nullptr; }
PGresult* exec_params(PGconn* conn, const char* sql, int count, const Oid* types, const char* const* values,
                      const int* lengths, const int* formats, int result_format) {
  return lib().exec_params && conn ? lib().exec_params(conn, sql, count, types, values, lengths, formats, result_format)
                                   : nullptr;
}
ExecStatusType result_status(const PGresult* r) {
  // A null result goes through to libpq, which reports it as a fatal error as well.
  return lib().result_status ? lib().result_status(r) : PGRES_FATAL_ERROR;
}
char* result_error_field(const PGresult* r, int field) {
  return lib().result_error_field && r ? lib().result_error_field(r, field) : nullptr;
}
int ntuples(const PGresult* r) { return lib().ntuples && r ? lib().ntuples(r) : 0; }
char* getvalue(const PGresult* r, int row, int column) {
  // Static because the pointer outlives the call, and an array because the return type is not
  // const.
  static char empty[] = "";
  return lib().getvalue && r ? lib().getvalue(r, row, column) : empty;
}
void clear(PGresult* r) {
  if (lib().clear && r) lib().clear(r);
}

}  // namespace progress::pq
