// Tessaline's entry point; everything it does is tln::run_program.
#include "client/entry.h"

int main(int argc, char** argv)
{
    return tln::run_program(argc, argv);
}
