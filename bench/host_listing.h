// The host's own listing of a directory with the facts a directory search
// reports (type, size, time): readdir and one stat of each entry, following
// symbolic links, on one thread. The benchmarks' floor for a listing.
#pragma once

#include <string>

// The number of entries listed and stat-ed, "." and ".." included; -1 if
// the directory cannot be opened.
int ListHostDirectory(const std::string& directory);
