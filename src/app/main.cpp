#include "app/Program.h"

int main(int argc, char** argv)
{
    return lightning::RunProgram(argc, argv);
}
