/*
 * Passes the arguments to the start-up object and returns its exit code.
 */
#include "SingtonCef.h"

int main(int argc, char** argv)
{
    return SingtonCef::instance()->run(argc, argv);
}
