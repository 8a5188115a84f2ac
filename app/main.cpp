#include "app/startup.h"

// The command line goes to the application object untouched; nothing else is read.
int main(int argc, char** argv) { return runApplication(argc, argv); }
