/*
 * Readies the standard descriptors before RunProgram, which may write to them.
 */
#include "app/Program.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    lightning::EnsureStandardDescriptors();
    return lightning::RunProgram(argc, argv);
}
