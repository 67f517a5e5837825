// ModuleSource.h: the C++ source of a design's module (DesignModule.h),
// written from the design as zelkor generated it.
//
// The source includes the C and C++ libraries' headers first, as
// applications do, then the generated model header, and defines the
// module's functions over the generated classes:
//   - store: two objects of every concrete class, a value in each of their
//     attributes (their superclasses' included; every type), and links
//     through every association between objects of its classes or of
//     classes below them (a subclass object at a superclass's end
//     included), as many as each end's plurality allows, drawn from the
//     seed;
//   - readBack: each object found again by its id among the objects of its
//     class, every value compared, and every association end of every
//     object holding exactly the partners linked (so both ends of every
//     link, and the ends left empty);
//   - select: per class, a selection with a condition on up to three of
//     its attributes and each of its association ends, sorted.
// Every name the module declares itself starts with zz_fz_, which the
// vocabulary never draws, so no design name can meet one.
//
// Thread-safety: on the thread that owns the tool's connection.
#ifndef KOV_TESTS_ZELKOR_FUZZ_DESIGNS_MODULE_SOURCE_H
#define KOV_TESTS_ZELKOR_FUZZ_DESIGNS_MODULE_SOURCE_H

#include <zelkor/model/ZKSchema.h>

#include <cstdint>
#include <set>
#include <string>

namespace fuzzdesigns {

// The module's source for aModel, whose headers include aModelHeader.
std::string moduleSource(ZKModel* aModel, const std::string& aModelHeader, std::uint64_t aSeed);

// Every name of aModel: its classes', attributes', association ends' and
// associations'.
std::set<std::string> designNames(ZKModel* aModel);

}  // namespace fuzzdesigns

#endif
