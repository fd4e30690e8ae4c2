#pragma once
// The pictures and the test sound live in a static library, so its resources
// are registered explicitly before the first page is built.
void perivoInitResources();
