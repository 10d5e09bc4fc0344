// The studio's own start with a short wait for the running studio's answer, so the second-start
// test need not wait the full ten seconds on a studio that cannot answer.
#include "Slatehaven/Studio/SlatehavenMain.h"

int main(int argc, char** argv) { return SlatehavenMain::main(argc, argv, std::chrono::milliseconds(700)); }
