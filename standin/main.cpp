// zovsim: the stand-in engine's command.
#include "standin/standin.h"

int main(int argc, char **argv) { return zov::sim::zovsim_main(argc, argv); }
