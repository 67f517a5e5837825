// main.cpp: the zelkor program.
#include <zelkor/gui/ZelkorApp.h>

wxIMPLEMENT_APP(ZelkorApp);
