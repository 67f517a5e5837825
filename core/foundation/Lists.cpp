// Lists.cpp: the list instances that the core library exports.
//
// The list templates live entirely in db/Lists.h.  Element types that the
// core and the drivers share are instantiated here once, with default
// visibility, and declared `extern template` in the header, so that every
// module links against this one copy instead of generating its own.
#include <db/Lists.h>

namespace Kov {

template class ValListNode<unsigned long>;
template class ValList<unsigned long>;
template class ValListIterator<unsigned long>;

}  // namespace Kov
