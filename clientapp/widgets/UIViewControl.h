#pragma once
// Both lesson information dialogs share one source.
#include "widgets/LessonInfoDialogs.h"
