// quilto: the program in a terminal. The window is quilto-window's, iCalendar files quilto-ics's.
#include "shell/program_main.h"

int main(int argc, char** argv) { return quilto::QuiltoMain(argc, argv, {}); }
