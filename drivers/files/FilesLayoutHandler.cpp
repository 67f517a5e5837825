// FilesLayoutHandler.cpp: a class's record layout, from what its handle()
// reports.
#include <drivers/files/FilesLayoutHandler.h>

#include <db/Class.h>
#include <db/Instance.h>

#include <memory>

namespace Kov {

FLayout layoutOf(Class* aClass) {
    // The dummy comes from the application's factory and goes back through
    // its virtual destructor.
    std::unique_ptr<Instance> dummy(aClass->getDummy());
    FilesLayoutHandler handler;
    dummy->handle(&handler);
    return handler.layout();
}

}  // namespace Kov
