// hostpath: the host path that each DOS path names under the drive map, so
// that a script can use what dirpick wrote or what pscribe was given.
#include "platform/hostpath_tool.h"

int main(int argc, char** argv) { RunHostpath(argc, argv); }
