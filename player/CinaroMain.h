#pragma once
#include <QStringList>

class CinaroShow;

namespace cinaro {

// Applies the command line (program first) to the window: one argument opens
// an empty window, two give title and address, five the title and the four
// addresses of the definitions. An address that is not http(s) counts as none.
void applyArguments(CinaroShow& window, const QStringList& arguments);

// The whole program; returns its exit code.
int run(int argc, char** argv);

} // namespace cinaro
