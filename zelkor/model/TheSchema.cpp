// TheSchema.cpp: the tool's one connection to its store.
#include <zelkor/model/ZKSchema.h>

ZKSchema* theSchema = nullptr;
