/*
 * Runs the Application singleton while a CrashDump object lives around it.
 */
#include "Application/Application.h"
#include "Dump/CrashDump.h"

int main(int argc, char* argv[])
{
    CrashDump crashDump;
    return Application::instance()->run(argc, argv);
}
