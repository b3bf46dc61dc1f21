// quilto: the program in a terminal. The window and iCalendar files are quilto-full's.
#include "shell/program_main.h"

int main(int argc, char** argv) { return quilto::QuiltoMain(argc, argv, {}); }
