#pragma once
// The program's start-up: file types, the application object with its menu
// bar, the main window, then the event loop. Returns the event loop's exit
// code (1 when start-up fails with an exception).

int runApplication(int& argc, char** argv);
