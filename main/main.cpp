// Tessaline's entry point; everything it does is tln::run_program, once the
// libraries above the application are wired into it.
#include "client/entry.h"
#include "main/wiring.h"

int main(int argc, char** argv)
{
    tln::wire_program();
    return tln::run_program(argc, argv);
}
