// SqlWholeRead.h: a row read into a loaded object whole, or not at all.
//
// A read of a row into an object that is already loaded (a cursor meeting
// a cached object, a refresh) may fail partway: a column that cannot be
// read or converted, after the version and some values were taken.  The
// object must then stay exactly as it was.  Holding the row's version with
// some of its own older values, its next commit would pass the optimistic
// version check and write those older values over what another program
// stored.
//
// sqlReadWhole holds every value the object reports (its version and the
// partner ids of its one-links included; a many-link has no column), runs
// the read, and when the read throws gives the object every held value
// back before the exception goes on.  The values are held in report order
// and put back through the object's handle(), so a handle() that reports a
// copy of a field works too.
//
// Thread-safety: on the model's thread.
#ifndef KOV_DRIVERS_SQLSUPPORT_SQL_WHOLE_READ_H
#define KOV_DRIVERS_SQLSUPPORT_SQL_WHOLE_READ_H

#include <db/Blob.h>
#include <db/String.h>
#include <db/Timestamp.h>

#include <variant>
#include <vector>

namespace Kov {

class Instance;

// The values an object reports, held to be put back.
class SqlHeldValues {
public:
    using Value = std::variant<unsigned long, long, String, int, unsigned int, bool, float,
                               double, Timestamp, Blob>;

    explicit SqlHeldValues(Instance& anInstance);
    SqlHeldValues(const SqlHeldValues&) = delete;
    SqlHeldValues& operator=(const SqlHeldValues&) = delete;

    // Gives the object every held value again.
    void restore();

private:
    Instance& myInstance;
    std::vector<Value> myValues;
};

// Runs aRead(), which reads a row into anInstance; should it throw,
// anInstance is as it was before, and the exception goes on.
template <class Read>
void sqlReadWhole(Instance& anInstance, Read&& aRead) {
    SqlHeldValues held(anInstance);
    try {
        aRead();
    } catch (...) {
        held.restore();
        throw;
    }
}

}  // namespace Kov

#endif
