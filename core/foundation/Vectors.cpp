// Vectors.cpp: the vector instances that the core library carries.
//
// The headers declare these `extern template`, so every module that uses
// them links against this one copy instead of compiling its own.
#include <db/String.h>
#include <db/Vectors.h>

namespace Kov {

template class ValVector<String>;
template class ValVector<int>;
template class ValVector<bool>;

}  // namespace Kov
