// InTransaction.h: one piece of work as one transaction of the tool's
// connection.
//
// inTransaction starts a transaction, runs aWork and commits.  When aWork
// or the commit throws, the transaction is not left open: a failed commit
// has rolled back already, and a failure before it is rolled back here
// (a failing rollback does not hide the first error).  The exception then
// goes on to the caller.  Listeners hear of the changes during the commit.
//
// Thread-safety: on the thread that owns aModel.
#ifndef ZELKOR_MODEL_IN_TRANSACTION_H
#define ZELKOR_MODEL_IN_TRANSACTION_H

#include <db/lib.h>

namespace zelkor {

template <class Work>
void inTransaction(Model& aModel, Work&& aWork) {
  aModel.startTransaction();
  try {
    aWork();
    aModel.commit();
  } catch (...) {
    if (aModel.transactionStarted()) {
      try {
        aModel.rollback();
      } catch (...) {
        // The first error is the one to report.
      }
    }
    throw;
  }
}

}  // namespace zelkor

#endif
