/*
 * Hands the command line to SlatehavenMain::main, whose result becomes the exit status.
 */
#include "Slatehaven/Studio/SlatehavenMain.h"

int main(int argc, char** argv) { return SlatehavenMain::main(argc, argv); }
