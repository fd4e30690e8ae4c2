/*
 * Registers the perivo resources; Q_INIT_RESOURCE must be used outside any namespace.
 */
#include "Resources.h"

#include <QtGlobal>

void perivoInitResources()
{
    Q_INIT_RESOURCE(perivo);
}
