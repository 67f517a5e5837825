// StoreSpaces.h: the sets of names the database stores keep apart, as the
// design checks' problems tell them.
#ifndef KOV_TESTS_ZELKOR_SUPPORT_STORE_SPACES_H
#define KOV_TESTS_ZELKOR_SUPPORT_STORE_SPACES_H

#include <string>

namespace kovtest {

// Tables, views and indices of an Access database.
inline const std::string kAccessNames = "the tables, views and indices of an Access database";
// The tables and views of every SQL store, with what each keeps beside them.
inline const std::string kObjectNames =
    kAccessNames +
    ", the tables, views and stored procedures of a SQL Server database and the tables, views, "
    "sequences and packages of an Oracle schema";
// Where two indices meet.
inline const std::string kIndexNames = kAccessNames + " and the indices of an Oracle schema";

}  // namespace kovtest

#endif
