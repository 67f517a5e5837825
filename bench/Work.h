// Work.h: one piece of benchmarked work on one side (the engine or SQLite).
//
// The benchmark calls setUp() once, then for every iteration beforeEach(),
// run() (the only timed call, its heap measured) and afterEach(), and
// finally tearDown().  run() reports what it read or wrote so that the
// benchmark can check it against the expected answer.  Errors leave as
// exceptions (Kov::Exception from the engine, std::exception otherwise).
//
// For a fresh-process run, prepareStores() first builds, in a process of
// its own, what the processes that run the work will read (the prepared
// stores), so that none of them is warmed by building it.
//
// Thread-safety: none; the benchmark runs on one thread.
#ifndef KOV_BENCH_WORK_H
#define KOV_BENCH_WORK_H

#include "Workload.h"

namespace bench {

class Work {
public:
    virtual ~Work() = default;

    virtual void prepareStores() {}
    virtual void setUp() {}
    virtual void beforeEach() {}
    virtual Outcome run() = 0;
    virtual void afterEach() {}
    virtual void tearDown() {}
};

}  // namespace bench

#endif
