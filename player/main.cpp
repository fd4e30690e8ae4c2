/*
 * Hands the arguments to cinaro::run() and returns its result as the exit code.
 */
#include "CinaroMain.h"

int main(int argc, char** argv)
{
    return cinaro::run(argc, argv);
}
