// Pointer.cpp: the out-of-line part of registered pointers.
#include <db/Pointer.h>

namespace Kov {

PointerBase::~PointerBase() {}

}  // namespace Kov
