/*
 * Starts the command line and passes its status to the system.
 */
#include "app/cli/cli.h"

int main(int argc, char** argv) { return korvana::runCommandLine(argc, argv, nullptr); }
