/*
 * Hands the arguments to runCommandLine, with the window program and demo maker as function
 * pointers.
 */
#include "app/cli/cli.h"
#include "app/window/window_program.h"
#include "demo/demo_folder.h"

int main(int argc, char** argv) {
    static constexpr korvana::DrawingParts drawing{&korvana::runWindowProgram, &korvana::prepareDemoFolder};
    return korvana::runCommandLine(argc, argv, &drawing);
}
